// Anchor translation unit of the solver core while it grows.
namespace halvex {
int anchor() { return 0; }
}
