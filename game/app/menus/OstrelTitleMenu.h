// The game's title screen. Two pages swap in place: the press-start page
// (the logo over the world, a line naming the control bound to "PressStart"
// and a copyright line) and the main page (Continue with the save's
// thumbnail in a frame while it is highlighted, New Game, Options, Exit).
// Opening on the press-start page brings the picture up from black over
// 1.5 s; a page change animates for 0.5 s. Accept and back do nothing until
// both have run out. New Game goes through the campaign menu when more than
// one campaign is installed.
#pragma once

#include "core/ZString.h"
#include "input/ZBindingPrompt.h"
#include "ui/ZMenu.h"

class ZDrawable;
class ZEntity;
class ZMenuImage;

class OstrelTitleMenu : public ZMenu
{
public:
    static constexpr f32 kScreenFadeSeconds = 1.5f;
    static constexpr f32 kPageSeconds = 0.5f;
    // The press-start and copyright lines, in the world picture's pixels
    // (256 x 240), drawn with the dialog font.
    static constexpr f32 kPressStartY = 168.0f;
    static constexpr f32 kCopyrightY = 200.0f;
    static constexpr f32 kPanelMarginX = 80.0f;
    static constexpr f32 kPanelMarginY = 64.0f;
    // Menu canvas units kept free between the main page's panels and the
    // copyright line as the television shows it.
    static constexpr f32 kLineGap = 8.0f;

    explicit OstrelTitleMenu(bool skipPressStart);
    ~OstrelTitleMenu() override;
    void HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data) override;
    bool IsTitleMenu() override { return true; }
    bool FadesOnOpen() override { return !reopened; }
    bool FadesOnClose() override { return true; }
    // The slide stays at 0 while an opening fades in, unless the menu was
    // opened at once.
    bool SuppressesSlide(i32 direction, i32 managerState) override;
    // 0 on the press-start page, 1 on the main page; during a page change
    // the value rises (main page coming) or falls (press-start coming).
    void AdjustFade(f32* value) override;
    // The thumbnail's vertical offset during a page change.
    void AdjustSlideY(f32* value) override;
    // The press-start page's elements fade in over its first 1.5 s.
    void AdjustOpacity(f32* value) override;

    // The yes answers of the New Game and Exit questions; the context is
    // the title menu (New Game may also be called with none).
    static void StartNewGame(void* menu);
    static void OnConfirmExit(void* menu);

    // No page change and no opening fade is running.
    bool IsSettled() const;

    f32 elapsed = 0.0f;
    ZMenuUnderlay* thumbnailFrame = nullptr;
    // The main page's panel behind the entries, and how far (canvas units)
    // the entries with their panel, and the thumbnail with its frame, stand
    // above their places so that neither covers the copyright line.
    ZMenuUnderlay* entriesPanel = nullptr;
    f32 entriesLift = 0.0f;
    f32 thumbnailLift = 0.0f;
    bool exitPending = false;
    bool pressStartShown = false;
    ZMenuImage* pressStartElement = nullptr;
    ZString pressStartText;
    ZString copyrightText;
    ZBindingPrompt pressStartPrompt;
    f32 pageTransition = 0.0f;
    f32 screenFade = 0.0f;
    ZDrawable* thumbnail = nullptr;
    ZEntity* logo = nullptr;

private:
    void RefreshPressStartText(bool force);
    void BuildMainPage(bool animate);
    void BuildPressStartPage();
    void Tick();
    void ShowLogo(bool visible);
    void ShowThumbnail(bool visible);
    void QueueLine(const ZString& text, f32 y);
    // Where the copyright line is shown on the canvas (its box); false when
    // no line is drawn or the television does not show it.
    bool FindCopyrightBox(ZVector2& min, ZVector2& max) const;
    // Lifts the main page's entries and panel, and the thumbnail and its
    // frame, as far as the copyright line asks (see entriesLift).
    void PlaceMainPage();
};
