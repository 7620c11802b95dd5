#pragma once

// Values fixed when the build tree is configured.
namespace halvex::buildinfo {

// Four digits, the year the program was built.
const char *buildYear();

} // namespace halvex::buildinfo
