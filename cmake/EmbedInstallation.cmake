# monovue_embed_installation(folder output): writes a C++ source that holds every file below
# `folder` with its path relative to it (backslashes), as sim::installationFiles() answers them.
function(monovue_embed_installation folder output)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${folder}/*)
  list(SORT files)
  set(arrays "")
  set(entries "")
  set(index 0)
  foreach(file ${files})
    file(RELATIVE_PATH relative ${folder} ${file})
    string(REPLACE "/" "\\\\" relative "${relative}")
    file(READ ${file} hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(APPEND arrays "const unsigned char kFile${index}[] = {${bytes}};\n")
    string(APPEND entries "        {L\"${relative}\", std::vector<uint8_t>(std::begin(kFile${index}), std::end(kFile${index}))},\n")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
    math(EXPR index "${index} + 1")
  endforeach()
  file(WRITE ${output}.new "// Generated from the installation folder at configure time.
#include \"sim/Installation.h\"

#include <iterator>

namespace sim {
namespace {

${arrays}
} // namespace

std::vector<InstalledFile> installationFiles()
{
    return {
${entries}    };
}

} // namespace sim
")
  configure_file(${output}.new ${output} COPYONLY)
endfunction()
