#pragma once

// Values fixed when the build tree is configured.
namespace halvex::buildinfo {

// Default of the "tls/keyPassPhrase" setting: the pass phrase the build gave
// the generated solver key.
const char *defaultKeyPassPhrase();
// Four digits, the year the program was built.
const char *buildYear();

} // namespace halvex::buildinfo
