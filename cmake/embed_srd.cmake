# cmake -DOUTPUT=file.cpp -DSOURCES="a.srd|b.srd" -P embed_srd.cmake
# Writes a C++ file that holds every DataWindow source as bytes and
# registers it, under its file name without extension, when the library
# that contains it is loaded.
string(REPLACE "|" ";" SOURCES "${SOURCES}")
set(body "")
set(calls "")
set(n 0)
foreach(src IN LISTS SOURCES)
  get_filename_component(objname ${src} NAME_WE)
  file(READ ${src} hex HEX)
  string(LENGTH "${hex}" hexlen)
  math(EXPR size "${hexlen} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
  string(APPEND body "// ${src}\nconst unsigned char k${n}[] = {\n${bytes}0};\n")
  string(APPEND calls "        host::dw::Library::add(\"${objname}\", std::string_view(reinterpret_cast<const char*>(k${n}), ${size}));\n")
  math(EXPR n "${n} + 1")
endforeach()
set(text "// Generated from the DataWindow sources of this library; do not edit.\n#include <string_view>\n\n#include \"host/dw/library.h\"\n\nnamespace {\n\n${body}\nstruct Registration {\n    Registration() {\n${calls}    }\n} registration;\n\n}  // namespace\n")
file(WRITE ${OUTPUT} "${text}")
