/*
 * Gives the operations of TEngineOutput bodies that do no output: each passes its own name to
 * NotProvided, which throws ENotSupportedException. A call that ends up here therefore fails at
 * once, with the operation named in the message, instead of losing output unnoticed. The
 * parameters have no names because nothing reads them.
 */
#include "protocols/search/uEngineOutput.h"

#include "support/uErrors.h"

namespace app {
namespace {
// Never returns, and the attribute tells the compiler so. The name is passed as text, so it must
// be changed by hand when an operation is renamed.
[[noreturn]] void NotProvided(const char* AOperation)
{
    throw ENotSupportedException(std::string("The engine output does not provide ") + AOperation
                                 + ".");
}
}  // namespace

void TEngineOutput::StartWrite() { NotProvided("StartWrite"); }
void TEngineOutput::StopWrite() { NotProvided("StopWrite"); }
void TEngineOutput::Write(const std::string&, TTextType) { NotProvided("Write"); }
void TEngineOutput::WriteLine(const std::string&, TTextType) { NotProvided("WriteLine"); }
void TEngineOutput::TellGUIInfo(const std::string&) { NotProvided("TellGUIInfo"); }
void TEngineOutput::TellGUIError(const std::string&) { NotProvided("TellGUIError"); }
void TEngineOutput::TellGUIDebug(const std::string&) { NotProvided("TellGUIDebug"); }
void TEngineOutput::AcceptDraw() { NotProvided("AcceptDraw"); }
void TEngineOutput::OfferDraw() { NotProvided("OfferDraw"); }
void TEngineOutput::Resign() { NotProvided("Resign"); }
void TEngineOutput::Start() { NotProvided("Start"); }
void TEngineOutput::DrawDepth() { NotProvided("DrawDepth"); }
void TEngineOutput::DrawSelDepth() { NotProvided("DrawSelDepth"); }
void TEngineOutput::DrawNodes() { NotProvided("DrawNodes"); }
void TEngineOutput::OneSecond() { NotProvided("OneSecond"); }
void TEngineOutput::ShowBestMove() { NotProvided("ShowBestMove"); }
void TEngineOutput::DoImportMove() { NotProvided("DoImportMove"); }
void TEngineOutput::DrawMove1() { NotProvided("DrawMove1"); }
void TEngineOutput::DrawRefutation() { NotProvided("DrawRefutation"); }
void TEngineOutput::DrawAMoves() { NotProvided("DrawAMoves"); }
void TEngineOutput::DrawCurrLine(const std::string&) { NotProvided("DrawCurrLine"); }

// Needs no return statement after the call, since NotProvided leaves only by its exception.
std::string TEngineOutput::ScoreToStr(std::int16_t, TScoreBound) const
{
    NotProvided("ScoreToStr");
}
}  // namespace app
