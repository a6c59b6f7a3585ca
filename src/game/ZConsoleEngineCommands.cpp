// The engine's console commands that edit and list the configuration, and
// the language command. Every handler reports through the console and
// never fails otherwise.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/ZFileUtil.h"
#include "core/ZHashedString.h"
#include "core/ZTempString.h"
#include "core/ZThreadTagger.h"
#include "core/ZTimer.h"
#include "game/ZBaseGame.h"
#include "game/ZClipboard.h"
#include "game/ZConfigVars.h"
#include "game/ZConsoleWindow.h"
#include "game/ZLanguageSetting.h"
#include "game/ZUIHooks.h"
#include "platform/ZPlatform.h"
#include "platform/ZWindow.h"
#include "render/ZRenderer.h"

namespace
{
// Handlers receive only the typed words, so they reach the game through this lookup. The result
// can be null, and each caller here tests it before use.
ZBaseGame* Game()
{
    return ZBaseGame::GetExistingGame();
}

// Text goes to the game's own console, so without a game it is dropped without a sign.
void Print(const char* text)
{
    if (ZBaseGame* game = Game())
        game->Console.AddLine(text);
}

// The command table matches names regardless of case but hands word 0 over as typed, so "SET"
// reaches ConfigCommand too and has to compare equal to "Set" there.
bool WordIs(const char* word, const char* expected)
{
    return ZString(word).EqualsNoCase(expected);
}

// GetString can answer null. The empty text takes its place because the result goes to a %s.
const char* IdText(ZHashedString id)
{
    const char* text = id.GetString();
    return text ? text : "";
}

// The two numbers are indexes into words, not texts. With indexes 1 and 2, "set video width 5"
// reports variable "[video].width"; without a section sectionWord is not read, and callers pass 0.
void PrintNotFound(ZWordList& words, bool withSection, u32 sectionWord, u32 variableWord)
{
    if (withSection)
        Print(ZTempString::Format("variable \"[%s].%s\" not found", words[sectionWord], words[variableWord]));
    else
        Print(ZTempString::Format("variable \"%s\" not found", words[variableWord]));
}

// set, unset, reset, unsetall, resetall: word 0 decides.
void ConfigCommand(ZWordList& words)
{
    // The count includes the command word: "set video width 5" gives 4 and "set width 5" gives 3.
    // The branches below tell the form with a section from the one without by this number alone.
    const u32 n = words.Count();
    const char* command = words[0];
    if (WordIs(command, "Set"))
    {
        // Four or more words are read as section, variable and value, and words after the fourth
        // are ignored. A value split into two words therefore shifts the meaning: in "set title My
        // Game", title is taken as the section and My as the variable.
        if (n >= 4)
        {
            if (!ZConfigVars::SetFromText(words[3], ZHashedString(words[1]), ZHashedString(words[2])))
                PrintNotFound(words, true, 1, 2);
        }
        else if (n == 3)
        {
            // The default ZHashedString stands for "no section" here, as it does in the reset and
            // show commands.
            if (!ZConfigVars::SetFromText(words[2], ZHashedString(), ZHashedString(words[1])))
                PrintNotFound(words, false, 0, 1);
        }
        else
        {
            Print("\"set\" command requires optional section name and variable name and value");
        }
    }
    else if (WordIs(command, "Unset") || WordIs(command, "Reset"))
    {
        // One word fewer than for set, since there is no value: "reset video width" has 3 words,
        // "reset width" has 2.
        if (n >= 3)
        {
            if (!ZConfigVars::ResetVar(ZHashedString(words[1]), ZHashedString(words[2])))
                PrintNotFound(words, true, 1, 2);
        }
        else if (n == 2)
        {
            if (!ZConfigVars::ResetVar(ZHashedString(), ZHashedString(words[1])))
                PrintNotFound(words, false, 0, 1);
        }
        else
        {
            // The typed word is quoted because unset and reset share this branch, so the message
            // names the one the user entered.
            Print(ZTempString::Format("\"%s\" command requires variable name", command));
        }
    }
    else if (WordIs(command, "UnsetAll") || WordIs(command, "ResetAll"))
    {
        // No result is read from ResetSection, so this branch prints nothing about what was reset
        // or whether the section held anything. Only a missing section name gets a message.
        if (n >= 2)
            ZConfigVars::ResetSection(ZHashedString(words[1]));
        else
            Print(ZTempString::Format("\"%s\" command requires section name", command));
    }
    // The save follows each branch, including those that only printed a usage message or found no
    // variable. A change made by set or reset is thus handed on for saving in the same command.
    if (ZBaseGame* game = Game())
        game->SaveConfig();
}

// Prints one variable as a line of text. It shares the word layout of reset: an optional section,
// then the name.
void ShowVariableCommand(ZWordList& words)
{
    const u32 n = words.Count();
    if (n <= 1)
    {
        Print(ZTempString::Format("\"%s\" command requires variable name", words[0]));
        return;
    }
    // The name is word 2 when a section is given and word 1 otherwise. The same choice is repeated
    // for the not-found message, so the two must stay in step.
    const bool withSection = n >= 3;
    const ZHashedString section = withSection ? ZHashedString(words[1]) : ZHashedString();
    const ZHashedString name(words[withSection ? 2 : 1]);
    // Asking for a name that was never registered leaves an empty record
    // behind, as every lookup of the registry does.
    const ZConfigVar* var = ZConfigVars::FindOrAddVar(section, name);
    // The lookup yields a record for an unknown name as well, so absence shows in the record's
    // type and not in a null pointer.
    if (var->type == kConfigVarNone)
    {
        PrintNotFound(words, withSection, 1, withSection ? 2 : 1);
        return;
    }
    ZString line;
    // This is the registry's Print, which writes into line. The unqualified Print below is the
    // local one that sends the finished text to the console.
    ZConfigVars::Print(section, *var, line, true);
    Print(line.GetText());
}

// Each string becomes its own console line. The list commands fill the whole array first and print
// afterwards, so the registry is not being walked while the console is written to.
void PrintLines(const ZArray<ZString>& lines)
{
    for (const ZString& line : lines)
        Print(line.GetText());
}

// Without an argument the variables that belong to no section are asked for. The heading comes
// first, so a section with nothing to list still shows that the command ran.
void ListConfigCommand(ZWordList& words)
{
    const ZHashedString section = words.Count() >= 2 ? ZHashedString(words[1]) : ZHashedString();
    Print(ZTempString::Format("Variables in config section [%s] are:", IdText(section)));
    ZArray<ZString> lines;
    ZConfigVars::ListSection(section, lines);
    PrintLines(lines);
}

void ListConfigSectionsCommand(ZWordList& words)
{
    Print("Config sections are:");
    ZArray<ZString> lines;
    ZConfigVars::ListSections(lines);
    PrintLines(lines);
}

void ListConfigDeltasCommand(ZWordList& words)
{
    Print("Config deltas are:");
    ZArray<ZString> lines;
    ZConfigVars::ListChanged(lines);
    PrintLines(lines);
}

// Sets Language directly (no change callback; the next configuration save
// writes it) and puts the language into effect.
void LanguageCommand(ZWordList& words)
{
    // Without an argument the name is the empty string, and that is both stored and applied in the
    // same way as a typed name.
    const char* name = words.Count() >= 2 ? words[1] : "";
    // Language keeps the hashed value of the name, while Apply below takes the text itself. Apply
    // runs even when there is no game to store the value in.
    if (ZBaseGame* game = Game())
        game->Language = ZHashedString(name).GetValue();
    ZLanguageSetting::Apply(name);
}
// Leaves through the game's own Exit, in contrast to CrashCommand, which ends the process
// directly.
void QuitCommand(ZWordList&)
{
    if (ZBaseGame* game = Game())
        game->Exit();
}

void CrashCommand(ZWordList&)
{
    // Ends the process at once: no shut-down step runs, nothing is saved.
    ZPlatform::TerminateProcess(EXIT_FAILURE);
}

void ResetRendererCommand(ZWordList&)
{
    if (ZBaseGame* game = Game())
        game->ApplyFullscreenFallback();
}

void ApplyVideoOptionsCommand(ZWordList&)
{
    if (ZBaseGame* game = Game())
        game->ApplyVideoOptions();
}

void ClearCommand(ZWordList&)
{
    if (ZBaseGame* game = Game())
    {
        // The banner has to be written after the lines are cleared, or it would be wiped along
        // with them.
        game->Console.ClearLines();
        game->Console.WriteBanner();
    }
}

// Changes the size of the picture and nothing else. The words after the command are joined again
// before parsing, so the size may be typed as one word or as several.
void SetResCommand(ZWordList& words)
{
    const u32 n = words.Count();
    if (n <= 1)
    {
        Print("\"setres\" command requires dimensions of the form \"1280x720\"");
        return;
    }
    // Room for 64 characters and the terminating NUL. Each word is put in with a space before it,
    // so "setres 1280 x 720" produces " 1280 x 720", with a leading space the parser has to
    // accept.
    char joined[65] = {};
    size_t used = 0;
    for (u32 i = 1; i < n && used < sizeof(joined) - 1; ++i)
    {
        const i32 w = snprintf(joined + used, sizeof(joined) - used, " %s", words[i]);
        // A negative result is an output error. Joining stops there, and what was gathered so far
        // goes to the parser.
        if (w < 0)
            break;
        // snprintf answers the length it wanted to write, not what fitted, so used can run past
        // the buffer. With used at 60, a word of 10 characters answers 11 and makes it 71; the
        // clamp below brings it back to 64, the place of the NUL, and the loop condition then ends
        // the loop.
        used += static_cast<size_t>(w);
        if (used >= sizeof(joined))
            used = sizeof(joined) - 1;
    }
    i32 width = 0;
    i32 height = 0;
    ZBaseGame* game = Game();
    if (!ZBaseGame::ParseResolution(joined, width, height))
    {
        Print(ZTempString::Format("resolution \"%s\" not parsed. syntax is \"1280x720\"", words[1]));
        return;
    }
    // Only width and height are new. The other six settings are passed back with their present
    // values, because the call takes the full set.
    if (game)
        game->SetAllVideoOptions(width, height, game->VSync, game->Fullscreen, game->FullscreenWindowed,
                                 game->FullscreenWindowedStretch, game->Tate, game->FXAA);
}

void ScreenshotCommand(ZWordList&)
{
    if (ZBaseGame* game = Game())
        game->RequestScreenshot();
}

// Stalls the calling thread on purpose by spinning for the given time, measured in the timer's own
// unit. Nothing else on this thread runs until it is over.
void HitchCommand(ZWordList& words)
{
    if (words.Count() <= 1)
    {
        Print("\"hitch\" command requires variable duration");
        return;
    }
    // atof answers 0 for a word that is not a number, so "hitch abc" ends at the test below
    // without a stall.
    const f64 duration = atof(words[1]);
    // Written as a negated comparison so that NaN, which compares false with everything, is turned
    // away together with zero and negative values.
    if (!(duration > 0.0))
        return;
    ZTimer timer;
    timer.Update();
    // The start is read after a first Update, and the loop measures the difference from it, so the
    // time the timer showed beforehand does not count.
    const f64 start = timer.GetElapsedTime();
    // The timer has to be updated inside the loop, as the condition compares the elapsed time that
    // Update refreshes.
    do
        timer.Update();
    while (timer.GetElapsedTime() - start < duration);
}

void DumpStringsCommand(ZWordList&)
{
    if (ZBaseGame* game = Game())
        game->DumpStringTables();
}

void DumpContentCommand(ZWordList&)
{
    if (ZBaseGame* game = Game())
        game->DumpAllContent();
}

// Gives a name an entry in the table without an effect. Execute then finds a handler and runs it,
// where an absent name would print that the command is unrecognized.
void NothingCommand(ZWordList&)
{
}

void SlomoCommand(ZWordList& words)
{
    if (words.Count() <= 1)
    {
        Print("\"slomo\" command requires value");
        return;
    }
    // The stored scale stays between 0 and 10: "slomo 0.5" stores 0.5, "slomo 25" stores 10 and
    // "slomo -1" stores 0. The negated comparison sends NaN to 0 as well.
    f32 value = static_cast<f32>(atof(words[1]));
    if (!(value > 0.0f))
        value = 0.0f; // also a word that is not a number
    else if (value >= 10.0f)
        value = 10.0f;
    if (ZBaseGame* game = Game())
        game->SlomoScale = value;
}

// Builds a form of key and value texts for one of two actions and hands it to the game to send.
// The checks run in order: the game, its id, then the action word.
void KestrinCommand(ZWordList& words)
{
    ZBaseGame* game = Game();
    if (!game)
        return;
    // Zero means that the game has no id. This is tested before the words, so such a game gets
    // this error whatever action was typed.
    const i32 id = game->GetLyremGameId();
    if (id == 0)
    {
        Print(ZTempString::Format("Error: %s does not specify a Lyrem ID.", game->GetGameName()));
        return;
    }
    if (words.Count() <= 1)
    {
        Print("\"kestrin\" command requires action");
        return;
    }
    ZMap<ZString, ZString> form;
    // The lambda captures form by reference and assigns through FindOrInsert, so putting a key a
    // second time would replace its value and not add another entry.
    auto put = [&form](const char* key, const char* value) { form.FindOrInsert(ZString(key)) = ZString(value); };
    char idText[16];
    // Sixteen bytes hold any 32-bit number: the longest, -2147483648, takes 11 characters and the
    // NUL.
    snprintf(idText, sizeof(idText), "%d", id);
    if (WordIs(words[1], "Create"))
    {
        // Apart from the game's id the fields of this form are fixed sample values; nothing typed
        // after "create" is used.
        put("action", "createevent");
        put("id_game", idText);
        put("id_event", "2");
        put("id_award", "4");
        put("uses", "15");
        put("%player", "Placeholdermans");
        put("%thing", "a shambling horror");
        put("%loot", "500 gold coins");
    }
    else if (WordIs(words[1], "Redeem"))
    {
        put("action", "redeemcode");
        put("id_game", idText);
        // The code comes from the clipboard and not from the typed words, so it has to be copied
        // there before "kestrin redeem" is entered.
        put("key_code", ZClipboard::GetCodeText(game->GetWindowHandle()).GetText());
    }
    else
    {
        // An unknown action leaves without a message, and no request is made with an empty form.
        return;
    }
    // The form is complete at this point. The reply is not handled here but by the member function
    // passed along.
    game->KestrinHandshake(form, &ZBaseGame::OnKestrinEventReply);
}

void DebugNameCommand(ZWordList& words)
{
    ZBaseGame* game = Game();
    if (!game)
        return;
    // Without an argument the debug name becomes empty, which is how the override is taken away:
    // ShowNameCommand then falls back to machineName.
    game->debugMachineName = ZString(words.Count() > 1 ? words[1] : "");
    // Asked for after the new name is stored, so the message pairs that name with the id as it
    // stands now.
    const ZString id = game->GetClientId();
    Print(ZTempString::Format("Set debug PC name to \"%s\" with hash %s.", game->debugMachineName.GetText(),
                              id.GetText()));
}

void ShowNameCommand(ZWordList&)
{
    ZBaseGame* game = Game();
    if (!game)
        return;
    // A debug name that is not empty takes precedence over the machine's own name.
    const ZString& name = game->debugMachineName.IsEmpty() ? game->machineName : game->debugMachineName;
    Print(ZTempString::Format("PC name is %s.", name.GetText()));
}

void ClipboardCommand(ZWordList& words)
{
    ZBaseGame* game = Game();
    const u32 n = words.Count();
    if (n <= 1)
    {
        Print("\"clipboard\" command requires action [copy|paste] and optional value if copying");
        return;
    }
    // The window handle is null when there is no game, and the clipboard calls below are made with
    // it all the same.
    void* window = game ? game->GetWindowHandle() : nullptr;
    // Copies one word only, so "clipboard copy hello world" puts "hello" on the clipboard. Without
    // a value the clipboard receives an empty text.
    if (WordIs(words[1], "Copy"))
        ZClipboard::SetText(window, ZString(n > 2 ? words[2] : ""));
    else if (WordIs(words[1], "Paste"))
        Print(ZTempString::Format("Clipboard data is: %s", ZClipboard::GetText(window).GetText()));
    else
        Print("\"clipboard\" action must be \"copy\" or \"paste\"");
}

void UITestCommand(ZWordList&)
{
    ZBaseGame* game = Game();
    if (!game)
        return;
    // A game may supply no menu, in which case the command ends quietly. Otherwise the prompt is
    // set before the menu opens, so it appears with its text in place.
    ZMenu* menu = game->CreateTextEntryMenu(false);
    if (!menu)
        return;
    ZUIHooks* ui = ZUIHooks::Get();
    ui->SetTextEntryPrompt(menu, ZString("Test Menu"));
    ui->OpenMenu(menu);
}

// Reports the thread that runs the handler. A thread without a name is shown with an empty one,
// since %s must not receive null.
void ThreadCommand(ZWordList&)
{
    const char* name = ZThreadTagger::GetInstance()->GetCurrentThreadName().GetString();
    Print(ZTempString::Format("Current thread is: %s", name ? name : ""));
}

void ThreadsCommand(ZWordList&)
{
    // The list is kept in a local so that its text outlives the formatting. Heading and list go to
    // the console as one text with line breaks in it, not line by line as PrintLines does.
    const ZString list = ZThreadTagger::GetInstance()->ListThreads();
    Print(ZTempString::Format("All threads are:\n%s", list.GetText()));
}

void StringCountCommand(ZWordList&)
{
    // The statistics are taken once, so the lines below all describe the same moment, even though
    // printing them may add strings.
    const ZHashedStringStats stats = ZHashedStringTable::GetInstance()->GetStats();
    Print(ZTempString::Format("The hashed string table contains %d strings across %d rows.", stats.strings,
                              stats.rows));
    Print(ZTempString::Format("Min: %d", stats.minimum));
    Print(ZTempString::Format("Max: %d", stats.maximum));
    Print(ZTempString::Format("Mean: %f", static_cast<f64>(stats.mean)));
    Print(ZTempString::Format("Variance: %f", static_cast<f64>(stats.variance)));
    Print(ZTempString::Format("Standard deviation: %f", static_cast<f64>(stats.deviation)));
}

void FontGenCommand(ZWordList&)
{
    ZBaseGame* game = Game();
    if (!game)
        return;
    // The engine's own command-line mode runs the generator.
    ZWordList words;
    // Builds the word list that the command line would have given, with the mode's name as its
    // only word.
    ZConsole::Tokenize("FontGen", words);
    // The qualified name calls the ZBaseGame version itself, so an override in a derived game
    // class is bypassed.
    game->ZBaseGame::RunCommandLineModes(words, 0);
    // Tokenizing an empty line empties the list again before it goes out of scope, as
    // RebuildCompletions does with its own.
    ZConsole::Tokenize("", words);
}

const char* EnabledText(bool on)
{
    return on ? "enabled" : "disabled";
}

void FullscreenModeCommand(ZWordList&)
{
    ZBaseGame* game = Game();
    if (!game)
        return;
    // Flips only the kind of fullscreen, not whether the game is fullscreen. The flag has to
    // change before ApplyVideoOptions, which is what puts it into effect.
    game->FullscreenWindowed = !game->FullscreenWindowed;
    Print(ZTempString::Format("Fullscreen windowed mode: %s", EnabledText(game->FullscreenWindowed)));
    game->ApplyVideoOptions();
}

void VideoStatsCommand(ZWordList&)
{
    ZBaseGame* game = Game();
    if (!game)
        return;
    // Asked of the platform at this moment, whereas the first line printed shows the sizes the
    // game stored earlier. Comparing the two tells whether the desktop has changed since.
    i32 monitorWidth = 0;
    i32 monitorHeight = 0;
    ZPlatform::GetPrimaryDisplaySize(monitorWidth, monitorHeight);
    // Both stay 0 when the game has no window, and are printed as 0x0.
    i32 clientWidth = 0;
    i32 clientHeight = 0;
    if (game->Window)
        game->Window->GetClientSize(clientWidth, clientHeight);
    Print(ZTempString::Format("Cached desktop dimensions are %dx%d.", game->PrimaryMonitorWidth,
                              game->PrimaryMonitorHeight));
    Print(ZTempString::Format("Current monitor dimensions are %dx%d.", monitorWidth, monitorHeight));
    Print(ZTempString::Format("Current window client dimensions are %dx%d.", clientWidth, clientHeight));
    Print(ZTempString::Format("Current game dimensions are %dx%d.", game->BackBufferWidth, game->BackBufferHeight));
    Print(ZTempString::Format("Fullscreen game dimensions are %dx%d.", game->WidthFullscreen,
                              game->HeightFullscreen));
    Print(ZTempString::Format("Windowed game dimensions are %dx%d.", game->WidthWindowed, game->HeightWindowed));
    Print(ZTempString::Format("Fullscreen is %s.", EnabledText(game->Fullscreen)));
    // Tells which kind of fullscreen is selected even while fullscreen is off, so "Fullscreen is
    // disabled" can be followed by "windowed" or "exclusive".
    Print(ZTempString::Format("Fullscreen mode is %s.", game->FullscreenWindowed ? "windowed" : "exclusive"));
    Print(ZTempString::Format("Fullscreen windowed stretching is %s.", EnabledText(game->FullscreenWindowedStretch)));
    Print(ZTempString::Format("Anti-aliasing quality is %d.", game->FXAA));
    Print(ZTempString::Format("VSync is %s.", EnabledText(game->VSync)));
    Print(ZTempString::Format("Aspect ratio is %f.", static_cast<f64>(game->GameAspect)));
    Print(ZTempString::Format("Tate is %d degrees clockwise.", game->Tate));
    Print(ZTempString::Format("Window is %s.", game->WasMaximized ? "maximized" : "not maximized"));
}

// Prints a checklist for a person to work through; it runs no test itself.
void VideoTestsCommand(ZWordList&)
{
    static const char* const kEscapes[] = {"    A. From window.", "    B. From exclusive fullscreen.",
                                           "    C. From windowed fullscreen."};
    Print("Repeat each test on every OS from XP SP2 to Windows 7:");
    Print("1. Alt+Enter to toggle to and from fullscreen.");
    Print("    A. In exclusive fullscreen mode.");
    Print("    B. In windowed fullscreen mode.");
    // The null marks the place of step 4, which has no sub-cases. The other headings are each
    // followed by the three lines of kEscapes, so a new step with sub-cases needs only an entry
    // here.
    const char* const headings[] = {"2. Windows key to escape game.", "3. Alt+Tab to escape game.", nullptr,
                                    "5. Win+L to lock screen.", "6. Ctrl+Alt+Del to lock screen."};
    for (const char* heading : headings)
    {
        if (!heading)
        {
            Print("4. Minimize window.");
            continue;
        }
        Print(heading);
        for (const char* line : kEscapes)
            Print(line);
    }
}

void OpenFolderCommand(ZWordList& words)
{
    ZBaseGame* game = Game();
    if (!game)
        return;
    char folder[ZFileUtil::kMaxPath];
    // The named sub-folder must be one name inside the user's folder.
    const char* sub = words.Count() > 1 ? words[1] : nullptr;
    // Without a folder path there is nothing to open, and the command ends without a message.
    if (!game->GetUserFolderPath(nullptr, folder, sizeof(folder), game->GetProductName(), false))
        return;
    ZString target(folder);
    if (sub && *sub)
    {
        target += "/";
        target += sub;
    }
    game->OpenURL(target);
}

void ConfigFileCommand(ZWordList&)
{
    ZBaseGame* game = Game();
    if (!game)
        return;
    char folder[ZFileUtil::kMaxPath];
    if (!game->GetUserFolderPath(game->GetConfigFolder(), folder, sizeof(folder), game->GetProductName(), false))
        return;
    const size_t n = std::strlen(folder);
    // The separator is added only where the folder does not end in one, so both "a/b" and "a/b/"
    // lead to "a/b/" and the file name. The length test keeps an empty path from being read at
    // index -1.
    const bool separated = n > 0 && folder[n - 1] == '/';
    game->OpenURL(ZString(ZTempString::Format("%s%s%s", folder, separated ? "" : "/", game->GetConfigFileName())));
}

void UnlockAchievementCommand(ZWordList& words)
{
    if (words.Count() <= 1)
    {
        Print("\"unlockachievement\" command requires achievement name");
        return;
    }
    // The message is the same for any name, and no achievement service is called.
    Print(ZTempString::Format("Achievement \"%s\" not unlocked.", words[1]));
}

// All three lines are fixed texts; nothing is asked of Steam.
void SteamInfoCommand(ZWordList&)
{
    Print("Steam is not running.");
    Print(ZTempString::Format("Steam AppID is %d.", 0));
    Print(ZTempString::Format("Overlay is %s.", "inactive"));
}

// Shows how the build's basic types are laid out, which differs by platform: long is 4 bytes on
// 64-bit Windows and 8 on 64-bit Linux. The casts are needed because sizeof yields size_t, which
// may be wider than the int that %d reads.
void PlatformTestsCommand(ZWordList&)
{
    Print(ZTempString::Format("sizeof(%s): %d", "int", static_cast<i32>(sizeof(int))));
    Print(ZTempString::Format("sizeof(%s): %d", "short", static_cast<i32>(sizeof(short))));
    Print(ZTempString::Format("sizeof(%s): %d", "long", static_cast<i32>(sizeof(long))));
    Print(ZTempString::Format("sizeof(%s): %d", "long long", static_cast<i32>(sizeof(long long))));
    Print(ZTempString::Format("sizeof(%s): %d", "float", static_cast<i32>(sizeof(float))));
    Print(ZTempString::Format("sizeof(%s): %d", "double", static_cast<i32>(sizeof(double))));
    Print(ZTempString::Format("sizeof(%s): %d", "long double", static_cast<i32>(sizeof(long double))));
    Print(ZTempString::Format("sizeof(%s): %d", "char", static_cast<i32>(sizeof(char))));
    Print(ZTempString::Format("sizeof(%s): %d", "wchar_t", static_cast<i32>(sizeof(wchar_t))));
    Print(ZTempString::Format("sizeof(%s): %d", "bool", static_cast<i32>(sizeof(bool))));
    Print(ZTempString::Format("sizeof(%s): %d", "void*", static_cast<i32>(sizeof(void*))));
}

void PathCommand(ZWordList&)
{
    ZBaseGame* game = Game();
    if (!game)
        return;
    char folder[ZFileUtil::kMaxPath];
    // On failure the buffer is made an empty string, because the line below prints it in either
    // case.
    if (!game->GetUserFolderPath(nullptr, folder, sizeof(folder), game->GetProductName(), false))
        folder[0] = 0;
    Print(ZTempString::Format("Game data path: %s", folder));
}

void OutputRenderTargetsCommand(ZWordList&)
{
    ZRenderer::GetInstance()->RequestRenderTargetDump();
}

void VersionCommand(ZWordList&)
{
    ZBaseGame* game = Game();
    if (!game)
        return;
    Print(ZTempString::Format("%s (%s) %s (%s)", game->GetGameName(), game->GetVersionString(),
                              game->GetEngineName(), game->GetEngineVersionString()));
}

void ConsoleWindowCommand(ZWordList&)
{
    // Works as a switch. GetExisting is used for the test so that asking does not open a window;
    // GetInstance is then called for its effect alone, and its result is dropped.
    if (ZConsoleWindow::GetExisting())
        ZConsoleWindow::Stop();
    else
        ZConsoleWindow::GetInstance();
}

void LibConfigCommand(ZWordList&)
{
    ZBaseGame* game = Game();
    if (!game)
        return;
    ZString text;
    game->PrintLibraryConfig(text);
    Print(text.GetText());
}

void LocStatsCommand(ZWordList&)
{
    ZUIHooks* loc = ZUIHooks::Get();
    // The language is shown by looking up its name for itself among the localized strings, not by
    // reading the Language setting, so the line reflects the strings in use.
    const ZString name = loc->GetString(ZHashedString("Startup"), ZHashedString(), ZHashedString("Autoglottonym"));
    Print(ZTempString::Format("Current language: %s", name.GetText()));
    // The fraction is scaled to a percentage, so 0.875 prints as 87.50%; the doubled sign in the
    // format yields a single one.
    Print(ZTempString::Format("Percent of localization of known strings: %4.2f%%",
                              static_cast<f64>(100.0f * loc->GetLocalizedFraction())));
}
} // namespace

// Enters the engine's commands into the game's table. Registering a name again replaces its entry,
// so a second call leaves the same table.
void ZBaseGame::RegisterConsoleCommands()
{
    const ZString none("");
    RegisterConsoleCommand(ZHashedString("set"), ConfigCommand, ZString("[section] variable value"), false);
    RegisterConsoleCommand(ZHashedString("unset"), ConfigCommand, ZString("[section] variable"), false);
    RegisterConsoleCommand(ZHashedString("reset"), ConfigCommand, ZString("[section] variable"), false);
    RegisterConsoleCommand(ZHashedString("unsetall"), ConfigCommand, ZString("section"), false);
    RegisterConsoleCommand(ZHashedString("resetall"), ConfigCommand, ZString("section"), false);
    RegisterConsoleCommand(ZHashedString("show"), ShowVariableCommand, ZString("[section] variable"), false);
    RegisterConsoleCommand(ZHashedString("listconfig"), ListConfigCommand, ZString("[section]"), false);
    RegisterConsoleCommand(ZHashedString("listconfigsections"), ListConfigSectionsCommand, none, false);
    RegisterConsoleCommand(ZHashedString("listconfigdeltas"), ListConfigDeltasCommand, none, false);
    RegisterConsoleCommand(ZHashedString("language"), LanguageCommand, ZString("[path]"), false);
    RegisterConsoleCommand(ZHashedString("setlanguage"), LanguageCommand, ZString("[path]"), false);

    // Holds plain pointers and a flag, so the table below is constant data. The hashed ids and
    // strings are made only when the loop at the end runs.
    struct Entry
    {
        const char* name;
        ZConsoleCommandHandler handler;
        const char* help;
        bool developer;
    };
    // Aliases are separate rows with the same handler. Each name must occur once, here and in the
    // calls above, since a later row would replace the earlier one. The flag belongs to the name
    // and not the handler: "lyrem" is offered to everyone, "kestrin" only in developer mode.
    static const Entry kEntries[] = {
        {"quit", QuitCommand, "", false},
        {"exit", QuitCommand, "", false},
        {"end", QuitCommand, "", false},
        {"close", QuitCommand, "", false},
        {"crash", CrashCommand, "", false},
        {"softcrash", CrashCommand, "", false},
        {"hardcrash", CrashCommand, "", false},
        {"resetrenderer", ResetRendererCommand, "", false},
        {"applyvideooptions", ApplyVideoOptionsCommand, "", false},
        {"clear", ClearCommand, "", false},
        {"cls", ClearCommand, "", false},
        {"setres", SetResCommand, "width x height", false},
        {"screenshot", ScreenshotCommand, "", false},
        {"hitch", HitchCommand, "duration", false},
        {"dumpstrings", DumpStringsCommand, "", false},
        {"dumpstringtable", DumpStringsCommand, "", false},
        {"dumpcontent", DumpContentCommand, "", false},
        {"dumpallcontent", DumpContentCommand, "", false},
        {"dumprenderinfo", NothingCommand, "", false},
        {"slomo", SlomoCommand, "rate", false},
        {"kest", KestrinCommand, "create|redeem", true},
        {"kestrin", KestrinCommand, "create|redeem", true},
        {"lyrem", KestrinCommand, "create|redeem", false},
        {"debugname", DebugNameCommand, "[name]", true},
        {"showname", ShowNameCommand, "", false},
        {"clipboard", ClipboardCommand, "copy|paste", false},
        {"uitest", UITestCommand, "", false},
        {"testui", UITestCommand, "", false},
        {"thread", ThreadCommand, "", false},
        {"currentthread", ThreadCommand, "", false},
        {"threads", ThreadsCommand, "", false},
        {"allthreads", ThreadsCommand, "", false},
        {"stringcount", StringCountCommand, "", false},
        {"fontgen", FontGenCommand, "", false},
        {"fullscreenmode", FullscreenModeCommand, "", false},
        {"videostats", VideoStatsCommand, "", false},
        {"videotests", VideoTestsCommand, "", false},
        {"open", OpenFolderCommand, "[subfolder]", false},
        {"goto", OpenFolderCommand, "[subfolder]", false},
        {"folder", OpenFolderCommand, "[subfolder]", false},
        {"files", OpenFolderCommand, "[subfolder]", false},
        {"appdata", OpenFolderCommand, "[subfolder]", false},
        {"config", ConfigFileCommand, "", false},
        {"unlockachievement", UnlockAchievementCommand, "name", true},
        {"resetachievements", NothingCommand, "", true},
        {"displayachievements", NothingCommand, "", true},
        {"steaminfo", SteamInfoCommand, "", true},
        {"platformtests", PlatformTestsCommand, "", false},
        {"path", PathCommand, "", false},
        {"paths", PathCommand, "", false},
        {"outputrendertargets", OutputRenderTargetsCommand, "", false},
        {"version", VersionCommand, "", false},
        {"console", ConsoleWindowCommand, "", false},
        {"libconfig", LibConfigCommand, "", false},
        {"locstats", LocStatsCommand, "", false},
    };
    for (const Entry& entry : kEntries)
        RegisterConsoleCommand(ZHashedString(entry.name), entry.handler, ZString(entry.help), entry.developer);
}
