# Writes the executable's resource script from the configuration record.
# Run at build time: cmake -DCONFIG=<app.json> -DIDENTIFIER=<id> -DTEMPLATE=<app.rc.in>
#   -DICON=<app.ico> -DMANIFEST=<app.manifest> -DOUTPUT=<app.rc> -P resource_script.cmake

file(READ "${CONFIG}" config)
string(JSON BRIMHALE_APP_NAME GET "${config}" appName)
string(JSON BRIMHALE_VERSION GET "${config}" appVersion)

# The version block holds four numbers: a pre-release or build part has no place there.
if(NOT BRIMHALE_VERSION MATCHES "^(0|[1-9][0-9]*)\\.(0|[1-9][0-9]*)\\.(0|[1-9][0-9]*)$")
  message(FATAL_ERROR "appVersion \"${BRIMHALE_VERSION}\" is not major.minor.patch")
endif()
foreach(part 1 2 3)
  if(CMAKE_MATCH_${part} GREATER 65535)
    message(FATAL_ERROR "appVersion \"${BRIMHALE_VERSION}\" has a part above 65535")
  endif()
endforeach()
set(BRIMHALE_VERSION_COMMAS "${CMAKE_MATCH_1},${CMAKE_MATCH_2},${CMAKE_MATCH_3},0")

# The maker's name is the identifier's second part ("com.<maker>.<product>").
string(REPLACE "." ";" identifier_parts "${IDENTIFIER}")
list(LENGTH identifier_parts identifier_length)
if(identifier_length LESS 2)
  message(FATAL_ERROR "identifier \"${IDENTIFIER}\" is not a reverse-domain name")
endif()
list(GET identifier_parts 1 BRIMHALE_COMPANY)
string(TOLOWER "${BRIMHALE_COMPANY}" BRIMHALE_COMPANY)

# Inside a resource-script string a double quote is written twice; a line
# break cannot be written at all.
foreach(name BRIMHALE_APP_NAME BRIMHALE_COMPANY)
  if(${name} MATCHES "[\r\n]")
    message(FATAL_ERROR "${name} holds a line break")
  endif()
  string(REPLACE "\"" "\"\"" ${name} "${${name}}")
endforeach()

set(BRIMHALE_ICON_FILE "${ICON}")
set(BRIMHALE_MANIFEST_FILE "${MANIFEST}")
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
