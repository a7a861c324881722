// Shrinks the page's own scripts and style before they are packed: comments, indentation and
// blank lines go, nothing else. Only changes that cannot alter what the code does:
//  - a script loses whole lines that are comments (after their indentation), the indentation
//    of every line and trailing spaces; the line breaks stay, so automatic semicolons stay too.
//    A script with a template literal (a backtick outside comment lines) or a string continued
//    over a line break (a line ending in a backslash) could carry a comment line or indentation
//    inside a string, so it is left exactly as it is;
//  - a style sheet loses its /* … */ comments and indentation, unless a quoted string in it
//    holds "/*".

export function stripScript(text) {
  const lines = text.split('\n');
  const code = lines.filter((line) => !line.trimStart().startsWith('//'));
  if (code.some((line) => line.includes('`') || line.trimEnd().endsWith('\\'))) return text;
  return code.map((line) => line.trim()).filter((line) => line !== '').join('\n') + '\n';
}

export function stripStyle(text) {
  if (/["'][^"'\n]*\/\*/.test(text)) return text;
  return text.replace(/\/\*[\s\S]*?\*\//g, '').split('\n').map((line) => line.trim())
    .filter((line) => line !== '').join('\n') + '\n';
}

// The stripped form of a page file by its name; other files come back as they are.
export function stripPageFile(name, data) {
  if (name.endsWith('.js')) return Buffer.from(stripScript(data.toString('utf8')));
  if (name.endsWith('.css')) return Buffer.from(stripStyle(data.toString('utf8')));
  return data;
}
