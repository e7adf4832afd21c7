# cmake -DINPUT=file -DOUTPUT=source.cpp -P embed_text.cmake
# Writes a C++ source whose defaultScenarioText() returns the file's text.
file(READ ${INPUT} content HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${content}")
get_filename_component(name ${INPUT} NAME)
file(WRITE ${OUTPUT}
"// Generated from ${name} by embed_text.cmake; edit that file instead.
#include \"default_scenario.h\"

namespace gaugeview {
namespace {
const unsigned char text[] = {${bytes} 0};
}  // namespace
const char* defaultScenarioText() { return reinterpret_cast<const char*>(text); }
}  // namespace gaugeview
")
