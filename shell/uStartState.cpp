#include "shell/uStartState.h"


namespace app {
namespace {
std::vector<std::string>& StoredArguments()
{
    static std::vector<std::string> arguments;
    return arguments;
}

std::string QuoteAll(const std::string& AText)
{
    std::string result = "\"";
    for (char c : AText) {
        if (c == '"')
            result += '\\';
        result += c;
    }
    return result + "\"";
}
}  // namespace

void TStartState::SetArguments(int AArgc, const char* const* AArgv)
{
    StoredArguments().assign(AArgv, AArgv + AArgc);
}

std::string TStartState::QuoteArgument(const std::string& AArgument, bool AIsProgram)
{
    // "-name:value" keeps its name unquoted so that the name still ends at ":"; the value is
    // quoted as a word of its own would be.
    if (!AIsProgram && AArgument.size() > 1 && (AArgument[0] == '-' || AArgument[0] == '/')) {
        const std::size_t colon = AArgument.find(':');
        if (colon != std::string::npos && AArgument.find_first_of(" \t\"") > colon) {
            const std::string value = AArgument.substr(colon + 1);
            const bool        marked = !value.empty() && (value[0] == '-' || value[0] == '/');
            return AArgument.substr(0, colon + 1) + (marked ? QuoteAll(value) : QuoteArgument(value, false));
        }
        if (AArgument.find_first_of(" \t\"") != std::string::npos)
            return AArgument.substr(0, 1) + QuoteAll(AArgument.substr(1));
    }
    // The parser takes a leading "/" for a name marker, as "-"; an absolute path is a value, so it
    // is quoted (names never hold a second "/").
    const bool absolutePath = !AIsProgram && AArgument.size() > 1 && AArgument[0] == '/'
        && AArgument.find('/', 1) != std::string::npos;
    const bool plain = !AArgument.empty() && !absolutePath && AArgument.find_first_of(" \t\"") == std::string::npos;
    return plain ? AArgument : QuoteAll(AArgument);
}

std::string TStartState::CommandLine()
{
    const std::vector<std::string>& arguments = StoredArguments();
    std::string                     result    = arguments.empty() ? std::string("marrow")
                                                                  : QuoteArgument(arguments[0], true);
    for (std::size_t i = 1; i < arguments.size(); ++i)
        result += " " + QuoteArgument(arguments[i], false);
    return result;
}

std::vector<std::string> TStartState::Arguments()
{
    const std::vector<std::string>& arguments = StoredArguments();
    return arguments.size() <= 1 ? std::vector<std::string>()
                                 : std::vector<std::string>(arguments.begin() + 1, arguments.end());
}

std::string TStartState::ProgramFile()
{
    const std::vector<std::string>& arguments = StoredArguments();
    return arguments.empty() ? std::string() : arguments[0];
}
}  // namespace app
