/*
 * Builds a menu with a row for each available language and makes the picked one current. The
 * constructor gets the names from ZLocMgr and records in folders which language each row name
 * stands for; that map is what links a row to its language. Frame events compare selected with
 * shownSelection and refresh the preview text when they differ. An accept event reads the selected
 * row's name and closes the menu, opens the help menu or calls Choose, which switches the language
 * before it closes the menus.
 */
#include "core/ZRegisteredInstance.h"
#include "core/ZTempString.h"
#include "game/ZBaseGame.h"
#include "render/ZFont.h"
#include "ui/ZEngineMenus.h"
#include "ui/ZLocMgr.h"
#include "ui/ZMenuMgr.h"

namespace
{
constexpr f32 kRow = 36.4f;

// The prefix keeps language rows apart from the buttons: a folder called "Help" gives "LANG_Help",
// which HandleEvent cannot mistake for the "Help" button.
ZHashedString LanguageElementName(const char* folder)
{
    return ZHashedString(ZTempString::Format("LANG_%s", folder));
}

ZLocStringRequest StartupRequest(const char* key)
{
    ZLocStringRequest request;
    request.file = ZHashedString("Startup");
    request.section = ZHashedString();
    request.key = ZHashedString(key);
    return request;
}

// Fills in the element before RefreshLayout, then hands it to the menu, which deletes it in
// ClearElements. The returned pointer is therefore only borrowed.
ZMenuElement* AddRow(ZMenu* menu, ZMenuElement* element, f32 y, const ZString& text, ZHashedString name)
{
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    element->font = game ? game->GetMenuFont() : nullptr;
    element->textScale = 0.65f * ZMenuFontScale();
    element->anchor = ZVector2(512.0f, y);
    element->alignment = kMenuAlignCentre;
    element->name = name;
    element->text = text;
    element->RefreshLayout();
    menu->AddElement(element);
    return element;
}
}  // namespace

bool ZLanguageMenu::HasStartupTable(const ZString& language)
{
    return ZLocMgr::GetInstance()->HasStringFile(language, "Startup.txt");
}

ZLanguageMenu::ZLanguageMenu()
{
    ZLocMgr* loc = ZLocMgr::GetInstance();
    ZArray<ZString> languages;
    loc->GetLanguages(languages);
    const f32 n = static_cast<f32>(languages.Count());
    // The start moves up by half a row for each language. With n = 3, y0 is 384 - 8 * 18.2 - 64 =
    // 174.4, the last language row is at 283.6, the preview label at 420.4, Help at 557.2 and Back
    // at 593.6.
    const f32 y0 = 384.0f - (n + 5.0f) * kRow * 0.5f - 64.0f;

    ZArray<ZMenuElement*> languageRows;
    const ZHashedString english = LanguageElementName("English");
    languageRows.Add(AddRow(this, new ZMenuElement(), y0, ZString("English"), english));
    // The empty folder stands for the default language: Choose passes it to SetLocalizedPath, and
    // ShowSplash shows no preview for it.
    folders.FindOrInsert(english) = ZString();
    for (u32 k = 0; k < languages.Count(); ++k)
    {
        const ZString& folder = languages[k];
        // A folder without a readable start-up table shows its own name.
        ZString text = folder;
        if (HasStartupTable(folder))
        {
            ZArray<ZLocStringRequest> requests;
            requests.Add(StartupRequest("Autoglottonym"));
            requests.Add(StartupRequest("SplashText"));
            // The result has one text per request in the same order, so index 0 is the language's
            // own name. If its table lacks that key, the text comes from the default table.
            const ZArray<ZString> found = loc->LoadLanguage(folder, requests);
            if (found.Count() > 0)
                text = found[0];
        }
        const ZHashedString name = LanguageElementName(folder.GetText());
        languageRows.Add(AddRow(this, new ZMenuElement(), y0 + kRow * static_cast<f32>(k + 1), text, name));
        folders.FindOrInsert(name) = folder;
    }
    helpLabel = static_cast<ZMenuLabel*>(AddRow(this, new ZMenuLabel(), y0 + kRow * n + 136.8f, ZString(),
                                                ZHashedString()));
    ZMenuElement* help = AddRow(this, new ZMenuElement(), y0 + kRow * n + 273.6f,
                                ZMenuString("LanguageMenu", "Help"), ZHashedString("Help"));
    ZMenuElement* back = AddRow(this, new ZMenuElement(), y0 + kRow * n + 310.0f,
                                ZMenuString("LanguageMenu", "Back"), ZHashedString("Back"));

    AddUnderlayTo(languageRows, 60.0f, 48.0f);
    ZArray<ZMenuElement*> helpRow;
    helpRow.Add(helpLabel);
    helpUnderlay = AddUnderlayTo(helpRow, 60.0f, 48.0f);
    // The label is still empty here, so its bounds say nothing about the width of later texts. The
    // width is fixed instead, and the layout must be refreshed after the change.
    helpUnderlay->size.x = 960.0f;
    helpUnderlay->RefreshLayout();
    ZArray<ZMenuElement*> buttons;
    buttons.Add(back);
    buttons.Add(help);
    AddUnderlayTo(buttons, 60.0f, 48.0f);

    selected = 0;
    // Index 0 exists even without any languages, because the English row is added first.
    elements[0]->OnSelected();
}

ZLanguageMenu::~ZLanguageMenu()
{
    folders.Clear();
}

void ZLanguageMenu::ShowSplash()
{
    // Recorded before anything can be skipped, so a row without a preview also counts as shown.
    // Otherwise HandleEvent would come back here, and possibly read the file again, on every
    // frame.
    shownSelection = selected;
    ZString splash;
    const ZMenuElement* element = GetSelectedElement();
    const ZMap<ZHashedString, ZString>::Node* entry = element ? folders.FindNode(element->GetName()) : nullptr;
    // Help and Back have no entry in folders. The test for "English" matters because GetLanguages
    // drops that name only from the player's own folders, not from the registered languages.
    if (entry && !entry->value.IsEmpty() && !entry->value.EqualsNoCase("English") && HasStartupTable(entry->value))
    {
        ZArray<ZLocStringRequest> requests;
        requests.Add(StartupRequest("SplashText"));
        const ZArray<ZString> found = ZLocMgr::GetInstance()->LoadLanguage(entry->value, requests);
        if (found.Count() > 0)
            splash = found[0];
    }
    helpLabel->SetText(splash);
    helpUnderlay->SetQuadVisible(!splash.IsEmpty());
}

void ZLanguageMenu::Choose(ZHashedString name)
{
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    ZLocMgr* loc = ZLocMgr::GetInstance();
    if (const ZMap<ZHashedString, ZString>::Node* entry = folders.FindNode(name))
    {
        const ZString folder = entry->value;
        // Written directly: the setting's callback would load the language
        // a second time.
        if (game)
            game->Language = ZHashedString(folder.GetText()).GetValue();
        // False loads every string file of the language, not just the start-up ones.
        loc->SetLocalizedPath(folder.GetText(), false);
        loc->placeholder = false;
        if (ZRegisteredInstance::HasInstanceList())
        {
            // Done after the new tables are in place, so that an instance that looks up its text
            // again finds the new language.
            ZArray<ZRegisteredInstance*>& list = ZRegisteredInstance::GetInstanceList()->instances;
            for (u32 i = 0; i < list.Count(); ++i)
                list[i]->Invalidate();
        }
    }
    ZMenuMgr* menus = ZMenuMgr::GetInstance();
    // The stack has to be searched before CloseAll, while it still tells which menus were open.
    bool titleUnder = false;
    for (ZMenu* menu : menus->stack)
        if (menu && menu->IsTitleMenu())
        {
            titleUnder = true;
            break;
        }
    menus->CloseAll(ZMenuMgr::kBackward);
    if (titleUnder && game)
    {
        // The title menu is created after the language switch, so the texts it looks up come from
        // the new tables.
        menus->OpenMenu(game->CreateTitleMenu(true));
        menus->MarkPendingOpensReopened();
    }
}

void ZLanguageMenu::HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data)
{
    // The base class runs first: on a reveal it makes all underlays visible, including the one
    // behind an empty preview.
    ZMenu::HandleEvent(event, data);
    if (!event)
        return;
    switch (event->id)
    {
    case kMenuEventFrame:
        if (selected != shownSelection)
            ShowSplash();
        break;
    case kMenuEventRevealed:
        // Forces ShowSplash on the next frame even if row 0 was the last one shown, which sets the
        // preview underlay's visibility again.
        shownSelection = kNoSelection;
        selected = 0;
        elements[0]->OnSelected();
        break;
    case kMenuEventAccept:
    {
        const ZMenuElement* element = GetSelectedElement();
        const ZHashedString name = element ? element->GetName() : ZHashedString();
        if (name == ZHashedString("Back"))
            ZMenuMgr::GetInstance()->CloseMenu();
        else if (name == ZHashedString("Help"))
            ZMenuMgr::GetInstance()->OpenMenu(new ZLanguageHelpMenu());
        else
            Choose(name);
        break;
    }
    default: break;
    }
}
