# Run before a flashing target's tool: a tool that is not installed stops the
# target with one line naming the Debian package that brings it.
#   cmake -DTOOL=st-flash -DPACKAGE=stlink-tools -DSETTING=ST_FLASH -P require_tool.cmake
find_program(VGATERM_REQUIRED_TOOL ${TOOL} NO_CACHE)
if(NOT VGATERM_REQUIRED_TOOL)
  message(NOTICE "${TOOL} not found: install the Debian package ${PACKAGE} (sudo apt-get install ${PACKAGE}), "
                 "or set ${SETTING} to where it is (cmake --preset board -D${SETTING}=/path/to/${TOOL})")
  # A script stops with a failure status only through an error; its own
  # lines are quieter with the message above and a short error.
  message(FATAL_ERROR "missing tool")
endif()
