/*
 * Writes text to standard output and standard error, keeping colours as attribute words until the
 * last step. The TConsole write calls settle their colours through the shared theme and pass to
 * Output, which adjusts the text and picks the escape sequences, and then to Put, which writes the
 * pieces under one lock. An installed TConsoleCapture replaces the streams, the input and the
 * terminal's properties, so the functions that depend on these look for it first. The theme takes
 * its default colour on first use, and a capture swaps that default for as long as it lives.
 */
#include "console/uConsole.h"

#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include <sys/ioctl.h>
#include <unistd.h>

#include "support/uUtf8.h"

namespace app {
namespace {
constexpr std::uint16_t cRedirectedAttributes = ccLightGray;
constexpr std::uint32_t cRedirectedSize       = 256;  // 256 columns, 0 rows
constexpr std::string_view cResetSequence     = "\x1b[0m";
constexpr std::string_view cCopyright         = "\xC2\xA9";  // "©" in UTF-8

std::atomic<bool>             GAutoFlush { false };
std::atomic<unsigned>         GCodePage { cCodePageUTF8 };
// Not owned, and null in normal running. The release store and acquire load make sure that a
// thread which sees the pointer also sees the finished object behind it.
std::atomic<TConsoleCapture*> GCapture { nullptr };
std::mutex                              GLineReaderLock;  // guards GLineReader
std::function<bool(std::string& ALine)> GLineReader;

enum TStdStream : std::uint8_t { ssOutput, ssError };

// Console colour number (1 blue, 2 green, 4 red) to ANSI colour number (1 red, 2 green, 4 blue).
constexpr int AnsiColor(int AColor) { return ((AColor & 1) << 2) | (AColor & 2) | ((AColor & 4) >> 2); }

// The escape sequence that selects AAttribute. Parts equal to the theme's default select the
// terminal's own default (39/49), so the user's real background stays where we never change it.
std::string_view ColorSequence(std::uint16_t AAttribute, std::uint16_t ADefault, char (&ABuffer)[16])
{
    // With the default 0x07, attribute 0x4F has foreground 15, giving 90 + 7 = 97, and background
    // 4, giving 40 + 1 = 41, so the result is ESC[97;41m. AnsiColor drops the intensity bit, which
    // is why the base changes from 30 to 90 or from 40 to 100.
    int foreground = AAttribute & 0x0F;
    int background = (AAttribute >> 4) & 0x0F;
    int fgCode     = foreground == (ADefault & 0x0F)
            ? 39
            : ((foreground & 8) ? 90 : 30) + AnsiColor(foreground);
    int bgCode     = background == ((ADefault >> 4) & 0x0F)
            ? 49
            : ((background & 8) ? 100 : 40) + AnsiColor(background);
    char* p = ABuffer;
    *p++    = '\x1b';
    *p++    = '[';
    // The longest result, such as ESC[97;107m, takes 9 bytes, so the 16-byte buffer cannot run out
    // and the error codes need no check.
    p       = std::to_chars(p, ABuffer + sizeof(ABuffer), fgCode).ptr;
    *p++    = ';';
    p       = std::to_chars(p, ABuffer + sizeof(ABuffer), bgCode).ptr;
    *p++    = 'm';
    // The view points into the caller's buffer, which must live until the text has been written.
    return std::string_view(ABuffer, static_cast<std::size_t>(p - ABuffer));
}

bool StdErrIsTerminal()
{
    static const bool terminal = isatty(STDERR_FILENO) != 0;
    return terminal;
}

// Console colour attribute from COLORFGBG ("fg;bg" or "fg;default;bg", ANSI numbers), which
// terminals such as rxvt and Konsole set; the console's light gray on black otherwise.
std::uint16_t TerminalDefaultAttributes()
{
    const char* value = std::getenv("COLORFGBG");
    if (value == nullptr)
        return cRedirectedAttributes;
    std::string_view text(value);
    // Using the first and the last separator covers both forms: "15;default;0" yields 15 and 0,
    // and the middle field is never parsed.
    std::size_t      firstSeparator = text.find(';');
    std::size_t      lastSeparator  = text.rfind(';');
    if (firstSeparator == std::string_view::npos)
        return cRedirectedAttributes;
    // The whole field must be a number from 0 to 15. An empty field, "default", "7x" or "16"
    // fails, and the caller then falls back to light gray on black.
    auto number = [](std::string_view AField, int& AResult) {
        auto [ptr, ec] = std::from_chars(AField.data(), AField.data() + AField.size(), AResult);
        return ec == std::errc() && ptr == AField.data() + AField.size() && AResult >= 0 && AResult <= 15;
    };
    int foreground = 0;
    int background = 0;
    if (!number(text.substr(0, firstSeparator), foreground)
        || !number(text.substr(lastSeparator + 1), background))
        return cRedirectedAttributes;
    // Swapping the red and blue bits is its own inverse, so AnsiColor also converts back. ANSI 12
    // becomes 8 | 1 = 9, light blue, and "12;4" gives 9 | (1 << 4) = 0x19.
    auto console = [](int AAnsi) { return (AAnsi & 8) | AnsiColor(AAnsi & 7); };
    return static_cast<std::uint16_t>(console(foreground) | (console(background) << 4));
}
}  // namespace

// The one place that touches the process's streams (or the test capture instead).
class TConsoleStreams {
public:
    static TConsoleCapture* Capture() { return GCapture.load(std::memory_order_acquire); }
    static void             Install(TConsoleCapture* ACapture)
    {
        GCapture.store(ACapture, std::memory_order_release);
    }

    static bool ColorsFor(TStdStream AStream)
    {
        if (TConsoleCapture* capture = Capture())
            return !capture->FRedirected;
        // IsRedirected tests standard output only, so coloured error text needs both streams on a
        // terminal.
        return !TConsole::IsRedirected() && (AStream == ssOutput || StdErrIsTerminal());
    }

    // Writes the pieces as one locked operation, then flushes: at once on a terminal, after
    // a line with AutoFlush when redirected.
    static void Put(TStdStream AStream, std::string_view ABefore, std::string_view AText,
                    std::string_view AAfter, bool ALineEnd)
    {
        // Captured text keeps its escape sequences when the capture plays a terminal, so tests can
        // compare them.
        if (TConsoleCapture* capture = Capture()) {
            std::lock_guard lock(capture->FLock);
            std::string&    target = AStream == ssOutput ? capture->FOutput : capture->FError;
            target.append(ABefore).append(AText).append(AAfter);
            if (ALineEnd)
                target += '\n';
            return;
        }
        FILE* file = AStream == ssOutput ? stdout : stderr;
        // The unlocked calls below are valid only while this thread holds the stream's lock, which
        // also keeps the pieces of one call together.
        flockfile(file);
        fwrite_unlocked(ABefore.data(), 1, ABefore.size(), file);
        fwrite_unlocked(AText.data(), 1, AText.size(), file);
        fwrite_unlocked(AAfter.data(), 1, AAfter.size(), file);
        // The line end follows the reset sequence, so a coloured background does not run on into
        // the next line.
        if (ALineEnd)
            putc_unlocked('\n', file);
        funlockfile(file);
        // A terminal is flushed even without a line end, so that a prompt shows before its answer
        // is read. fflush takes the stream lock itself.
        bool terminal = AStream == ssOutput ? !TConsole::IsRedirected() : StdErrIsTerminal();
        if (terminal || (ALineEnd && GAutoFlush.load(std::memory_order_relaxed)))
            fflush(file);
    }

    static void Output(TStdStream AStream, std::string_view AText, bool AColored,
                       std::uint16_t AAttribute, bool ALineEnd)
    {
        std::string replaced;
        if (GCodePage.load(std::memory_order_relaxed) < cCodePageUnicode
            && AText.find(cCopyright) != std::string_view::npos) {
            replaced.assign(AText);
            // The search resumes 3 bytes on, just past the inserted "(c)", which is one byte
            // longer than the UTF-8 sign it replaces.
            for (std::size_t at = replaced.find(cCopyright); at != std::string::npos;
                 at             = replaced.find(cCopyright, at + 3))
                replaced.replace(at, cCopyright.size(), "(c)");
            // AText now refers to the local copy, which lives until Put has returned.
            AText = replaced;
        }
        char             buffer[16];
        std::string_view before;
        std::string_view after;
        std::uint16_t    defaultColor = ConsoleTheme().DefaultColor();
        // Empty text and text in the default colour need no sequences. Where a colour is set, the
        // reset always follows in the same Put, so it cannot leak into a later write.
        if (AColored && !AText.empty() && AAttribute != defaultColor && ColorsFor(AStream)) {
            before = ColorSequence(AAttribute, defaultColor, buffer);
            after  = cResetSequence;
        }
        Put(AStream, before, AText, after, ALineEnd);
    }
};

// TConsoleCustomTheme

std::uint16_t TConsoleCustomTheme::ChangeColorIntensity(std::uint16_t AColor)
{
    // Only the low byte is examined. If it is above 15, as in an attribute with a background, no
    // branch matches and the value comes back unchanged. Applying the change twice restores the
    // colour: 4 becomes 12 and then 4 again, and 7 becomes 15 - 7 = 8.
    std::uint16_t color = AColor & 0xFF;
    if (color >= ccBlue && color <= ccYellow)
        color += 8;
    else if (color >= ccLightBlue && color <= ccLightYellow)
        color -= 8;
    else if (color == ccBlack || color == ccWhite)
        color = ccWhite - color;
    else if (color == ccLightGray || color == ccGray)
        color = ccLightGray + ccGray - color;
    return static_cast<std::uint16_t>((AColor & 0xFF00) | color);
}

bool TConsoleCustomTheme::IsLightColor(std::uint16_t AColor)
{
    // Expects a bare colour number, not a full attribute. Gray, 8, does not count as light
    // although its intensity bit is set.
    return AColor == ccLightGray || (AColor >= ccLightBlue && AColor <= ccWhite);
}

std::uint16_t TConsoleCustomTheme::ReadableColor(std::uint16_t AForegroundColor,
                                                 std::uint16_t ABackgroundColor)
{
    // Red on red, 4 and 4, becomes 12 + 16 * 4 = 0x4C, light red on red.
    if (AForegroundColor == ABackgroundColor)
        AForegroundColor = ChangeColorIntensity(AForegroundColor);
    return static_cast<std::uint16_t>(AForegroundColor + 16 * ABackgroundColor);
}

void TConsoleCustomTheme::SetDefaultColor(std::uint16_t AValue)
{
    // Bits above the low byte are dropped. A value of 0x00 is stored as 0x0F, so the default never
    // has equal foreground and background.
    FDefaultColor = ReadableColor(AValue & 0x0F, (AValue >> 4) & 0x0F);
}

// TConsoleDarkTheme

std::uint16_t TConsoleDarkTheme::GetColor(TConsoleColor AForegroundColor,
                                          TConsoleColor ABackgroundColor) const
{
    std::uint16_t foreground = AForegroundColor;
    // The test looks at the default background, not at ABackgroundColor. On a white default, light
    // red 12 turns into red 4; black on white first turns into 15, then equals the background, and
    // ReadableColor turns it back to 0.
    if (IsLightColor(DefaultBackgroundColor()))
        foreground = ChangeColorIntensity(foreground);
    return ReadableColor(foreground, ABackgroundColor);
}

std::uint16_t TConsoleDarkTheme::GetColorForMessageLevel(TMessageLevel AMessageLevel) const
{
    // Debug, error and fatal error bring their own background; the other levels keep the user's.
    switch (AMessageLevel) {
    case mlConfirmation: return GetColor(ccLightAqua, DefaultBackgroundColor());
    case mlDebug: return GetColor(ccLightAqua, ccBlue);
    case mlInformation: return GetColor(ccLightBlue, DefaultBackgroundColor());
    case mlWarning: return GetColor(ccLightYellow, DefaultBackgroundColor());
    case mlError: return GetColor(ccWhite, ccRed);
    case mlFatalError: return GetColor(ccWhite, ccPurple);
    case mlNone: break;
    }
    return GetColor(DefaultForegroundColor(), DefaultBackgroundColor());
}

TConsoleDarkTheme& ConsoleTheme()
{
    // Initialized once, even when several threads arrive together. GetAttributes must not call
    // ConsoleTheme, directly or indirectly, since that would re-enter this initialization.
    static TConsoleDarkTheme theme = [] {
        TConsoleDarkTheme result;
        result.SetDefaultColor(TConsole::GetAttributes());
        return result;
    }();
    return theme;
}

// TConsole

void TConsole::Write(const std::string& AText)
{
    // With AColored false the attribute is ignored, so this 0 does not mean black on black.
    TConsoleStreams::Output(ssOutput, AText, false, 0, false);
}

void TConsole::Write(const std::string& AText, std::uint16_t AColorAttribute)
{
    TConsoleStreams::Output(ssOutput, AText, true, AColorAttribute, false);
}

void TConsole::Write(const std::string& AText, TConsoleColor AForegroundColor,
                     TConsoleColor ABackgroundColor)
{
    // Colour pairs are adjusted by the theme, while the overload taking an attribute word uses it
    // as given.
    Write(AText, ConsoleTheme().GetColor(AForegroundColor, ABackgroundColor));
}

void TConsole::Write(const std::string& AText, TConsoleColor AForegroundColor)
{
    Write(AText, AForegroundColor, ConsoleTheme().DefaultBackgroundColor());
}

void TConsole::WriteLine()
{
    TConsoleStreams::Output(ssOutput, {}, false, 0, true);
}

void TConsole::WriteLine(const std::string& AText)
{
    TConsoleStreams::Output(ssOutput, AText, false, 0, true);
}

void TConsole::WriteLine(const std::string& AText, std::uint16_t AColorAttribute)
{
    TConsoleStreams::Output(ssOutput, AText, true, AColorAttribute, true);
}

void TConsole::WriteLine(const std::string& AText, TConsoleColor AForegroundColor,
                         TConsoleColor ABackgroundColor)
{
    WriteLine(AText, ConsoleTheme().GetColor(AForegroundColor, ABackgroundColor));
}

void TConsole::WriteLine(const std::string& AText, TConsoleColor AForegroundColor)
{
    WriteLine(AText, AForegroundColor, ConsoleTheme().DefaultBackgroundColor());
}

void TConsole::WriteErrorLine(const std::string& AText)
{
    TConsoleStreams::Output(ssError, AText, true, ConsoleTheme().GetColorForMessageLevel(mlError), true);
}

void TConsole::WriteAligned(const std::string& AText, int AFixedWidth,
                            THorizontalAlignment AHorizontalAlignment, TConsoleColor AForegroundColor)
{
    WriteAligned(AText, AFixedWidth, AHorizontalAlignment, AForegroundColor,
                 ConsoleTheme().DefaultBackgroundColor());
}

void TConsole::WriteAligned(const std::string& AText, int AFixedWidth,
                            THorizontalAlignment AHorizontalAlignment,
                            TConsoleColor AForegroundColor, TConsoleColor ABackgroundColor)
{
    // A zero or negative width counts as 0, and then any text that takes columns shrinks to the
    // mark alone.
    std::size_t width  = AFixedWidth > 0 ? static_cast<std::size_t>(AFixedWidth) : 0;
    std::size_t length = TextLength(AText);
    if (length > width) {
        // One column is kept for the mark: "abcdef" at width 4 gives "abc" and "»". The two parts
        // are separate writes, so a caller with several threads needs its own lock to keep them
        // together.
        const std::size_t columns = width > 0 ? width - 1 : 0;
        const std::string prefix  = AText.substr(0, TextPrefixBytes(AText, columns));
        // A wide character that would straddle the cut leaves one column to fill.
        Write(prefix + std::string(columns - TextLength(prefix), ' '));
        Write("\xC2\xBB", ccLightYellow);  // "»"
        return;
    }
    // Centring "abc" in 8 columns leaves 5 blanks, 2 on the left and 3 on the right; an odd blank
    // goes to the right.
    std::size_t blanks = width - length;
    std::size_t left   = 0;
    if (AHorizontalAlignment == haRight)
        left = blanks;
    else if (AHorizontalAlignment == haCenter)
        left = blanks / 2;
    // The blanks belong to the coloured text, so the background fills the full width.
    std::string padded(left, ' ');
    padded.append(AText).append(blanks - left, ' ');
    Write(padded, AForegroundColor, ABackgroundColor);
}

std::uint32_t TConsole::GetSize()
{
    if (TConsoleCapture* capture = TConsoleStreams::Capture()) {
        // A forced size wins even over redirection. A capture that is neither forced nor
        // redirected falls through to the real terminal below.
        if (capture->FSize != 0)
            return capture->FSize;
        if (capture->FRedirected)
            return cRedirectedSize;
    }
    if (IsRedirected())
        return cRedirectedSize;
    winsize size {};
    // A terminal may answer with 0 columns when its size was never set, which counts as unknown.
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0)
        return cRedirectedSize;
    // 80 columns and 25 rows give 80 + 25 * 65536 = 1638480.
    return static_cast<std::uint32_t>(size.ws_col) | (static_cast<std::uint32_t>(size.ws_row) << 16);
}

std::uint16_t TConsole::GetAttributes()
{
    if (TConsoleCapture* capture = TConsoleStreams::Capture())
        return capture->FRedirected ? cRedirectedAttributes : capture->FDefaultColor;
    if (IsRedirected())
        return cRedirectedAttributes;
    return TerminalDefaultAttributes();
}

bool TConsole::IsRedirected()
{
    // The capture is asked on each call and never reaches the static below, so a test cannot fix
    // the answer for the real stream.
    if (TConsoleCapture* capture = TConsoleStreams::Capture())
        return capture->FRedirected;
    static const bool redirected = isatty(STDOUT_FILENO) == 0;
    return redirected;
}

void TConsole::ClearScreen()
{
    if (IsRedirected())
        return;
    // Reset to the default colour, erase screen and scroll-back, cursor home.
    TConsoleStreams::Put(ssOutput, {}, "\x1b[0m\x1b[2J\x1b[3J\x1b[H", {}, false);
}

bool TConsole::AutoFlush()
{
    return GAutoFlush.load(std::memory_order_relaxed);
}

void TConsole::SetAutoFlush(bool AValue)
{
    GAutoFlush.store(AValue, std::memory_order_relaxed);
}

void TConsole::Flush()
{
    // Captured text is already in its strings, and the real streams are left alone.
    if (TConsoleStreams::Capture() != nullptr)
        return;
    fflush(stdout);
    fflush(stderr);
}

unsigned TConsole::OutputCodePage()
{
    return GCodePage.load(std::memory_order_relaxed);
}

void TConsole::SetOutputCodePage(unsigned AValue)
{
    GCodePage.store(AValue, std::memory_order_relaxed);
}

void TConsole::SetLineReader(std::function<bool(std::string& ALine)> AReader)
{
    // ReadLine may be copying the function in another thread, so it is replaced under the lock.
    std::lock_guard lock(GLineReaderLock);
    GLineReader = std::move(AReader);
}

bool TConsole::ReadLine(std::string& ALine)
{
    ALine.clear();
    if (TConsoleCapture* capture = TConsoleStreams::Capture()) {
        std::lock_guard lock(capture->FLock);
        if (capture->FInputPosition >= capture->FInput.size())
            return false;
        // For "a\nb" the calls return "a", then "b" without a line end, then false. For "a\n" the
        // position ends at the input's size, so no extra empty line follows.
        std::size_t end = capture->FInput.find('\n', capture->FInputPosition);
        if (end == std::string::npos)
            end = capture->FInput.size();
        ALine.assign(capture->FInput, capture->FInputPosition, end - capture->FInputPosition);
        capture->FInputPosition = end + 1;
    } else {
        std::function<bool(std::string&)> reader;
        {
            // The function is copied and then called without the lock. A blocking read would
            // otherwise hold up SetLineReader, and a reader that called SetLineReader itself would
            // deadlock.
            std::lock_guard lock(GLineReaderLock);
            reader = GLineReader;
        }
        // An empty function selects std::cin. There, a last line without a line end still counts
        // as read, and false comes only when nothing is left.
        if (reader ? !reader(ALine) : !std::getline(std::cin, ALine))
            return false;
    }
    // Input with CR LF line ends leaves a carriage return here; one is removed, whichever source
    // the line came from.
    if (!ALine.empty() && ALine.back() == '\r')
        ALine.pop_back();
    return true;
}

std::size_t TConsole::TextLength(std::string_view AText)
{
    return DisplayWidth(AText);
}

std::size_t TConsole::TextPrefixBytes(std::string_view AText, std::size_t ACount)
{
    return DisplayPrefixBytes(AText, ACount);
}

// TConsoleCapture

TConsoleCapture::TConsoleCapture(bool ARedirected, int AColumns, std::uint16_t ADefaultColor, int ARows)
    : FRedirected(ARedirected),
      FSize(AColumns > 0 ? static_cast<std::uint32_t>(AColumns & 0xFFFF)
                               | (static_cast<std::uint32_t>(ARows & 0xFFFF) << 16)
                         : 0),
      FDefaultColor(ADefaultColor),
      FSavedThemeColor(ConsoleTheme().DefaultColor()),
      FSavedCodePage(TConsole::OutputCodePage())
{
    // The initializers have already saved the theme colour and code page, so the saved values come
    // from before the capture. Installing must precede GetAttributes, which then answers for this
    // capture: 7 when redirected, whatever ADefaultColor says.
    TConsoleStreams::Install(this);
    ConsoleTheme().SetDefaultColor(TConsole::GetAttributes());
}

TConsoleCapture::~TConsoleCapture()
{
    // Uninstalls before restoring, so later writes go to the process's streams. The constructor
    // leaves the code page alone; restoring it undoes changes made while the capture lived.
    TConsoleStreams::Install(nullptr);
    ConsoleTheme().SetDefaultColor(FSavedThemeColor);
    TConsole::SetOutputCodePage(FSavedCodePage);
}

std::string TConsoleCapture::Output() const
{
    // Returns a copy made under the lock, so it can be called while other threads still write.
    std::lock_guard lock(FLock);
    return FOutput;
}

std::string TConsoleCapture::Error() const
{
    std::lock_guard lock(FLock);
    return FError;
}

void TConsoleCapture::Clear()
{
    // Clears the written text only; unread input and its position stay.
    std::lock_guard lock(FLock);
    FOutput.clear();
    FError.clear();
}

void TConsoleCapture::SetInput(const std::string& AInput)
{
    std::lock_guard lock(FLock);
    // Replaces the old input, including any unread rest, and starts again at its beginning.
    FInput         = AInput;
    FInputPosition = 0;
}
}  // namespace app
