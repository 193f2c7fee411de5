#include "engine/uCommonProtocol.h"

#include <functional>

#include "engine/uInternalEngine.h"
#include "support/uErrors.h"
#include "support/uLog.h"
#include "support/uFormatting.h"

namespace app {
TCustomCommand* TCommonProtocol::AddCommand(std::unique_ptr<TCustomCommand> ACommand)
{
    BindEngineCommand(ACommand.get(), FInternalEngine);
    FCommands.push_back(std::move(ACommand));
    return FCommands.back().get();
}

void TCommonSetOptionCommand::SetOption(const std::string& AName, const std::string& AValue)
{
    TCustomArgument* option = InternalEngine()->Options().FindByString(AName);
    if (option == nullptr) {
        if (AName == "NalimovCache" || AName == "NalimovPath")
            return;
        throw EConvertError("Option '" + EchoedToken(AName) + "' not found.");
    }
    if (MainLogInformation())
        MainLogAdd("setoption " + AName + "=" + AValue, mlInformation);
    // A refused value changes nothing: the option classes keep an out-of-range number, which
    // a running engine must never use (Threads 0). The refused value's own error is the one
    // reported, so the old value is put back without being read again.
    const std::function<void()> restore = option->Restorer();
    try {
        option->SetValueFromString(AValue);
    } catch (const EError&) {
        restore();
        throw;
    }
}
}  // namespace app
