// The resource library needs one source of its own.
namespace dv { int assetsAnchor() { return 0; } }
