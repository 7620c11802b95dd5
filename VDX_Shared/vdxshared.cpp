// Anchor translation unit: keeps the static library non-empty while it grows.
namespace vdxshared {
int anchor() { return 0; }
}
