// Placeholder translation unit for a library whose units are still to come.
namespace zeb {}
