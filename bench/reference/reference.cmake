# Side-by-side benchmark programs against the reference libraries from Debian's packages
# (scripts/bench_reference.sh installs them). Only these programs link them.

# Navigation: Recast, Detour and DetourCrowd (librecast-dev ships no CMake package).
find_path(CAPER_RECAST_INCLUDE recastnavigation/Recast.h REQUIRED)
foreach(lib Recast Detour DetourCrowd)
  find_library(CAPER_${lib}_LIBRARY ${lib} REQUIRED)
endforeach()
add_executable(caper_nav_versus bench/reference/nav_versus_detour.cpp)
target_include_directories(caper_nav_versus SYSTEM PRIVATE ${CAPER_RECAST_INCLUDE})
target_include_directories(caper_nav_versus PRIVATE bench)
target_link_libraries(caper_nav_versus PRIVATE caper_engine ${CAPER_DetourCrowd_LIBRARY} ${CAPER_Detour_LIBRARY}
                      ${CAPER_Recast_LIBRARY})
