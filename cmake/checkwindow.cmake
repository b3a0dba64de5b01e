# cmake -D ROOT=<source dir> -D DIRS=<dir|dir|...> -P checkwindow.cmake
# Fails when a window-side file outside app/ reaches into the main window:
# includes its header, names a member of it, or takes it by reference or pointer.
string(REPLACE "|" ";" dirs "${DIRS}")
set(bad)
foreach(dir ${dirs})
  file(GLOB files "${ROOT}/${dir}/*.cpp" "${ROOT}/${dir}/*.h")
  foreach(src ${files})
    file(STRINGS "${src}" hits REGEX "app/mainwindow\\.h|(^|[^A-Za-z_])MainWindow *(::|&|\\*)")
    foreach(line ${hits})
      list(APPEND bad "${src}: ${line}")
    endforeach()
  endforeach()
endforeach()
if(bad)
  string(REPLACE ";" "\n  " bad "${bad}")
  message(FATAL_ERROR "only app/ may reach into MainWindow:\n  ${bad}")
endif()
