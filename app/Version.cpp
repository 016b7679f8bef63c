// The build's version, shown by --help.
namespace clovo {
const char* buildVersion() { return "1.0.4"; }
} // namespace clovo
