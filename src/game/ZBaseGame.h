// The engine's application: the one game object of the process.
//
// ZBaseGame holds the engine's per-process state (settings, frame timing,
// the console, entity containers) and defines, as virtual operations, every
// point at which a game configures or extends the engine: start-up and loop
// steps, names of folders, files, render passes and groups, default
// settings and the entity bookkeeping. A game class derives from it,
// overrides what it needs and calls the base forms.
//
// The run function (ZBaseGame::run) drives everything: preinit, init,
// postinit, then the main loop on the main thread, which never sleeps (each
// pass pumps the events, updates the frame timing, runs the fixed steps, the
// update, late update and render, then yields), then Shutdown.
#pragma once

#include <mutex>

#include "core/ZArray.h"
#include "core/ZHandle.h"
#include "core/ZHashedString.h"
#include "core/ZINIFile.h"
#include "core/ZMap.h"
#include "core/ZString.h"
#include "core/ZTypes.h"
#include "game/ZConsole.h"
#include "game/ZConsoleCommands.h"
#include "game/ZCore.h"
#include "platform/ZDisplayModes.h"
#include "platform/ZWindow.h"

class ZCamera;
class ZScreenCamera;
class ZScreenRenderTarget;
class ZScreenQuad;
struct ZGfxTexture;
class ZShaderBase;
class ZFont;
class ZGlyphSet;
class ZEntity;
class ZDrawable;
class ZWindow;
class ZResizeListener;
class ZXMLNode;
class ZBaseGame;
class ZMenu;
class ZTransition;

// The reply callback of a web-service exchange (the reply's root node).
typedef void (*ZKestrinReplyFn)(ZXMLNode& reply, ZBaseGame* game);

class ZBaseGame : public ZCore
{
public:
    ZBaseGame();
    ~ZBaseGame() override;

    // ---- Accessors (see ZCore) -------------------------------------------
    // The game object as ZBaseGame: creates a plain ZBaseGame when the
    // pointer is empty (or holds a bare ZCore), unless the exit flag is set
    // (then null).
    static ZBaseGame* GetInstance();
    // The game object as ZBaseGame without creating anything; null when
    // there is none or it is only a bare ZCore.
    static ZBaseGame* GetExistingGame();

    // ---- The run function --------------------------------------------------
    // Stores the entry arguments, runs preinit, init and postinit, the main
    // loop until the pump answers false, then Shutdown. Main thread only.
    // False when the game could not draw and so ended after its start-up.
    static bool run(ZBaseGame* game, void* instance, void* prevInstance, const char* commandLine,
                    i32 showCommand);
    // One pass of the main loop after its pump: frame timing, the steps, the
    // update, late update and render (unless minimised), then the yield.
    void RunLoopPass();
    // The fixed steps of a pass and the interpolated time after them.
    void RunSteps();
    // Joins program arguments (without the program name) into one command
    // line: words holding white space (or empty words) are quoted so that
    // tokenizing gives them back. Arguments that hold both quote kinds are
    // quoted with double quotes and lose their double quotes.
    static ZString JoinArguments(i32 argc, const char* const* argv);

    // ---- ZCore -----------------------------------------------------------
    const char* GetProductName() override { return "ZOLT Base Game"; }
    bool IsBareCore() override { return false; }
    bool IsLoggingEnabled() override { return DoLogging || LogForDamagedConfig; }
    void SetLoggingEnabled(bool enabled) override
    {
        DoLogging = enabled;
        LogForDamagedConfig = false;
    }
    void StopAllSounds() override;

    // ---- Loop ------------------------------------------------------------
    // Drains the event queue without blocking; false once a quit event
    // arrived (Exit has then run) or the exit flag is set.
    virtual bool PumpMessages();
    virtual bool IsNotMinimized();
    virtual void UpdateFrameTiming();
    virtual void Update();
    virtual void StepGame();
    virtual void LateUpdate();
    virtual void PreRender() {}
    virtual void PostRender() {}
    virtual void Render();
    // Within Render, just before a frame's passes are drawn: only when one
    // is (not while exiting, without a device or with the device lost).
    virtual void BeforeDrawingPasses() {}

    // ---- Console commands and the command line ---------------------------
    virtual void RegisterConsoleCommands();
    virtual void ExecuteCommand(ZWordList& words);
    virtual void RunCommandLineModes(ZWordList& words, i32 pass);

    // ---- Console, global controls, cursor (ZBaseGameUpdate.cpp) ---------
    // The console's text output: the one installed in ConsoleTextOutput,
    // else the console font's; null when there is no font.
    virtual ZConsoleTextOutput* GetConsoleTextOutput();
    // The SDL window behind the game window; null while there is none.
    void* GetWindowHandle() const;
    // The console, pause and screenshot controls and the keyboard
    // shortcuts; Update runs it while the window has the focus.
    void UpdateGlobalControls();
    // Recomputes CursorFree (paused or WantsFreeCursor, with the keyboard
    // and mouse in use) and applies it when it changed or when forced.
    void UpdateCursorCapture(bool force);
    // Confines the cursor to the window when the settings allow.
    void ClipCursorToWindow(bool force);
    // The library banners of the libconfig command, each with CR LF.
    virtual void PrintLibraryConfig(ZString& out);
    // Reads "1280x720", "1280X720" or "1280 720" (see the setres command).
    static bool ParseResolution(const char* text, i32& width, i32& height);

    // ---- Screenshots, dumps, web pages (ZBaseGameScreenshot.cpp) -----------
    // Writes the final target as the first free "screen_NNNN.bmp" (24-bit)
    // in the user's screenshots folder; answers the path written (empty
    // when nothing was written).
    ZString TakeScreenshotLegacy();
    // Opens an http:// or https:// address, or a folder (or a text file)
    // inside the user's product folder, with the desktop's opener; anything
    // else is refused with a log line. False when refused or not started.
    virtual bool OpenURL(ZString target);
    // Copies every registered string file into the English folder of the
    // player's localization folder; false (with a log line, nothing
    // written) when that folder cannot be made.
    bool DumpStringTables();
    // That folder, ending in a separator, made with create; false when its
    // path does not fit or (with create) it cannot be made.
    bool GetStringTableFolder(char* out, u32 outSize, bool create);
    void DumpAllContent();
    // The console's backdrop band: made with the engine's assets (added to
    // the console backdrop group, hidden, handed to the console) and
    // released with them.
    void CreateConsoleBackdrop();
    void ReleaseConsoleBackdrop();

    // ---- Start-up --------------------------------------------------------
    virtual void preinit();
    virtual void init();
    virtual void postinit();
    virtual void addStreamSources();
    // Whether the program's folder is a content source (the first one).
    virtual bool MountsProgramFolder() { return true; }
    virtual void registerConfigVars();

    // ---- Shut-down -------------------------------------------------------
    virtual void Shutdown();

    // ---- Controls and input -----------------------------------------------
    // The engine's control groups and controls; the bindings file over the
    // defaults; the default bindings (the control map calls it).
    virtual void CreateControls();
    virtual void LoadControlBindings();
    virtual void SetUpDefaultControlBindings();
    // Shows the cursor while paused with the keyboard and mouse in use,
    // hides it otherwise (the control map calls it when the family changes).
    virtual void RefreshCursorCapture();
    // Starts the input handler and chooses the controller; DeinitInput
    // deletes the handler. The pair re-detects the devices.
    void InitInput();
    void DeinitInput();
    // Makes this game object answer the input subsystem's questions.
    static void InstallInputHost();

    // ---- Sound groups, string files and languages ------------------------
    virtual void CreateSoundGroups();
    virtual void AddLocStringFiles();
    virtual void AddLocLanguages();

    // ---- Frame timing ----------------------------------------------------
    virtual void ThrottleStartup(f32& frameDelta);
    virtual void OnStartupThrottlingComplete() {}
    virtual void InitAchievements() {}
    // Renderer hooks, run before and after a device reset and when the
    // device is lost; the base forms only log. The Static forms are the
    // plain functions the renderer holds in its callback lists.
    virtual void OnPreResetRenderer();
    virtual void OnPostResetRenderer();
    virtual void OnLostDevice();
    static void StaticOnPreResetRenderer();
    static void StaticOnPostResetRenderer();
    static void StaticOnLostDevice();
    // Resets the renderer for the current mode (nothing before it is
    // initialised); exclusive full screen that is refused becomes windowed
    // for this run, while Config.ini keeps the full screen asked for.
    void ApplyFullscreenFallback();
    // The window size and the full-screen size each as a pair: when
    // Config.ini gave one side that is not used (no whole number, or out of
    // its range), the other side does not stay alone with the replaced one:
    // the pair takes its default (the desktop's size for the full screen),
    // with one log line. Start-up calls it once Config.ini is read.
    void KeepSizePairsWhole();
    // The stored full-screen size as a pair: one larger than the desktop and
    // than every mode of the display, in either side, is replaced by the
    // desktop's size (its largest mode when the desktop is not known), with
    // one log line; one that fits is kept as stored. Start-up calls it once
    // Config.ini is read.
    void KeepFullscreenSizeShowable();
    // Starts the renderer on the game window, registers the reset and
    // lost-device callbacks and presents a blank scene.
    void InitRenderer();
    // The text of the box that lists the renderer's start-up warnings: the
    // header, a blank line, a line per warning, a blank line, the footer
    // (from the "General" strings, section "D3DInitWarnings").
    static ZString BuildInitWarningsText(const ZArray<ZHashedString>& warnings);
    // The display wrapper's question whether the game wants a display.
    static bool StaticIsHMDEnabled();

    // ---- Names of the engine's passes, groups and sound groups -----------
    virtual void GetPreHUDRTSetterName(ZHashedString& out) { out = ZHashedString("__ZOLT_PreHUD_RT_Setter"); }
    virtual void GetDefaultPassName(ZHashedString& out) { out = ZHashedString("__ZOLT_Default_Pass"); }
    virtual void GetFinalRTSetterName(ZHashedString& out) { out = ZHashedString("__ZOLT_Final_RT_Setter"); }
    virtual void GetPreHUDPassName(ZHashedString& out) { out = ZHashedString("__ZOLT_PreHUD_Pass"); }
    virtual void GetHUDPassName(ZHashedString& out) { out = ZHashedString("__ZOLT_HUD_Pass"); }
    virtual void GetMenuPassName(ZHashedString& out) { out = ZHashedString("__ZOLT_Menu_Pass"); }
    virtual void GetConsolePassName(ZHashedString& out) { out = ZHashedString("__ZOLT_Console_Pass"); }
    virtual void GetActualRTSetterName(ZHashedString& out) { out = ZHashedString("__ZOLT_Actual_RT_Setter"); }
    virtual void GetFinalPassName(ZHashedString& out) { out = ZHashedString("__ZOLT_Final_Pass"); }
    virtual void GetDefaultGroupName(ZHashedString& out) { out = ZHashedString("__ZOLT_Default_Group"); }
    virtual void GetDefaultBackdropGroupName(ZHashedString& out)
    {
        out = ZHashedString("__ZOLT_Default_Backdrop_Group");
    }
    virtual void GetDefaultAlphaGroupName(ZHashedString& out) { out = ZHashedString("__ZOLT_Default_Alpha_Group"); }
    virtual void GetPreHUDGroupName(ZHashedString& out) { out = ZHashedString("__ZOLT_PreHUD_Group"); }
    virtual void GetHUDGroupName(ZHashedString& out) { out = ZHashedString("__ZOLT_HUD_Group"); }
    virtual void GetHUDGlyphGroupName(ZHashedString& out) { out = ZHashedString("__ZOLT_HUD_Glyph_Group"); }
    virtual void GetMenuGroupName(ZHashedString& out) { out = ZHashedString("__ZOLT_Menu_Group"); }
    virtual void GetMenuGlyphGroupName(ZHashedString& out) { out = ZHashedString("__ZOLT_Menu_Glyph_Group"); }
    virtual void GetMenuBackdropGroupName(ZHashedString& out) { out = ZHashedString("__ZOLT_Menu_Backdrop_Group"); }
    virtual void GetMenuUnderlayGroupName(ZHashedString& out) { out = ZHashedString("__ZOLT_Menu_Underlay_Group"); }
    virtual void GetConsoleBackdropGroupName(ZHashedString& out)
    {
        out = ZHashedString("__ZOLT_Console_Backdrop_Group");
    }
    virtual void GetConsoleGroupName(ZHashedString& out) { out = ZHashedString("__ZOLT_Console_Group"); }
    virtual void GetConsoleGlyphGroupName(ZHashedString& out) { out = ZHashedString("__ZOLT_Console_Glyph_Group"); }
    virtual void GetFinalGroupName(ZHashedString& out) { out = ZHashedString("__ZOLT_Final_Group"); }
    virtual void GetSFXSoundGroupName(ZHashedString& out) { out = ZHashedString("__ZOLT_AudioGroup_SFX"); }
    virtual void GetBGMSoundGroupName(ZHashedString& out) { out = ZHashedString("__ZOLT_AudioGroup_BGM"); }

    // ---- Names of files and texts of the product -------------------------
    virtual const char* GetConfigFileName() { return "Config.ini"; }
    virtual const char* GetConsoleMemoryFileName() { return "ConsoleMemory.txt"; }
    virtual const char* GetControlBindingsFileName() { return "ControlBindings.bnd"; }
    virtual const char* GetSplashImageName() { return "splash.bmp"; }
    virtual const char* GetHeaderImageName() { return "header.bmp"; }
    virtual const char* GetLanguageListFileName() { return "Language List.ini"; }
    virtual const char* GetVersionFileName() { return "Version.ini"; }
    virtual const char* GetScreenshotPrefix() { return "screen_"; }
    virtual const char* GetGameName() { return GetProductName(); }
    virtual const char* GetVersionString() { return "1.00.0000"; }
    // The SiteURL setting ([Web]); empty unless the player sets one.
    virtual const char* GetWebsiteURL();
    virtual const char* GetEngineName() { return "ZOLT Game Engine"; }
    // "%d.%02d.%04d" of 1, 8 and GetEngineVersionNumber, as a temporary
    // string of the calling thread.
    virtual const char* GetEngineVersionString();
    virtual i32 GetEngineChangeList() { return GetEngineVersionNumber(); }
    virtual i32 GetProjectChangeList() { return 0; }
    virtual const char* GetNoticeLine();
    virtual const char* GetAuthorName() { return "The Palovex developers"; }
    virtual const char* GetWebsiteURL2() { return GetWebsiteURL(); }
    virtual const char* GetWebsiteDomain() { return "palovex.example"; }
    virtual void OnPreInit() {}

    // ---- Window and video options (ZBaseGameVideo.cpp) -------------------
    // Creates the game window, hidden, sized and styled for the video mode.
    virtual void setupWindow();
    // The game's window procedure: size, activation and close messages.
    virtual void WindowProc(const ZWindowMessage& message);
    // True when the game window has the keyboard focus.
    bool HasFocus();
    // The mouse cursor in game coordinates (the game area's top-left corner
    // is the origin); fills out[0], out[1] and returns out.
    f32* GetCursorGamePosition(f32* out);
    // The mapping behind it, from a point of the window's client area.
    f32* ClientToGamePosition(f32 clientX, f32 clientY, f32* out);
    // Fullscreen and FullscreenWindowed, or a windowed game area of the
    // desktop's size.
    bool IsWindowedFullscreen();
    // SetAllVideoOptions with the current settings.
    void ApplyVideoOptions();
    void SetAllVideoOptions(i32 width, i32 height, bool vsync, bool fullscreen, bool fullscreenWindowed,
                            bool stretch, i32 tate, i32 fxaa);
    // Back buffer, game area and reference canvas from the settings; then
    // the viewport.
    void UpdateGameDimensions();
    virtual void UpdateViewport() { UpdateFinalPassAspect(); }
    void ApplyWindowStyle(bool beforeReset);
    void AdjustWindowForResize();
    void CenterWindow();
    void ToggleFullscreen();
    virtual void ActivateWindow(bool clicked);
    virtual void OnDeactivateInput();

    // ---- Engine render passes and groups (ZBaseGamePasses.cpp) ------------
    virtual void SetPreHUDDefaultRenderTarget();
    virtual void CreateRenderPasses();
    virtual void SetFinalDefaultRenderTarget();
    virtual void CreateHUDRenderPasses();
    virtual void SetActualDefaultRenderTarget();
    virtual void CreateFinalRenderPass();
    virtual void CreateRenderGroups();
    virtual void AssignGroupsToPasses();
    virtual void UpdateFinalPassAspect();
    // True while the final pass would copy its target to the back buffer
    // unchanged: brightness factor 1, both colour-blind intensities 0, no
    // rotation, a viewport over the whole back buffer of the final target's
    // size and no head-mounted display.
    virtual bool IsFinalPassIdentity();
    // Before each frame: while the final pass is the identity it draws
    // nothing and the passes between its two target setters draw straight
    // into the back buffer (FinalPassSkipped); otherwise into the final
    // target, which the final pass then shows.
    void UpdateFinalPassSkip();
    // The texture that holds the shown picture after a frame: the back
    // buffer while the final pass is skipped, else the final target's.
    ZGfxTexture* GetShownPictureTexture() const;
    // The ten controller glyph sets, registered and added to their groups;
    // a game class calls this first and adds its own.
    virtual void PreLoadEngineAssets();
    // The fonts, the console backdrop, the camera, the pre-HUD and final
    // targets and quads, and the targets of the setter passes (end of init).
    void LoadEngineAssets();
    virtual ZShaderBase* CreatePreHUDPassShader();
    virtual ZShaderBase* CreateFinalPassShader();
    // The final pass's relative viewport (x, y, width, height) that keeps
    // the aspect ratio on a back buffer of width x height.
    static void ComputeFinalPassViewport(f32 fixedAspectRatio, f32 gameAspect, i32 tate, f32 width, f32 height,
                                         f32 out[4]);

    // ---- Window, pause and quitting --------------------------------------
    // Queues a quit event; the next pump receives it and calls Exit.
    virtual void RequestQuit();
    // Counted pause request: the first request pauses, the last release
    // unpauses; unbalanced releases are ignored.
    virtual void PushPause(bool on);
    // The orderly end of the run: writes the player's files (see
    // WritePlayersFiles), logs "Exiting", resets the game, sets the exit
    // flag, stops every sound, clears the window-active flag and the
    // cinematics. The loop ends at its next pump.
    virtual void Exit();
    virtual void QuitToTitle(bool arg) { NewGame(arg); }
    virtual void NewGame(bool arg) { ResetGame(arg); }
    virtual void ResetGame(bool arg) { DestroyAllEntities(false); }
    virtual bool ShowWorld()
    {
        SetEntitiesVisible(true);
        return true;
    }
    virtual void ResetWorld(bool arg);
    // Paused while a menu is on the stack or queued to open, or the console
    // is open.
    virtual bool IsPaused();
    virtual ZCamera* GetCamera();
    virtual ZCamera* GetGameCamera();
    virtual ZCamera* GetCameraForView(ZHashedString view);
    virtual void SetPaused(bool paused);
    virtual void RequestScreenshot() { ScreenshotRequested = true; }
    virtual void ClearScreenshotRequest() { ScreenshotRequested = false; }
    virtual i32 GetFrameTimeArraySize() { return 16; }
    virtual i32 GetStepNumArraySize() { return 32; }
    virtual ZFont* GetHUDFont() { return HUDFont; }
    virtual ZFont* GetMenuFont() { return MenuFont; }
    virtual ZFont* GetConsoleFont() { return ConsoleFont; }
    // The dialogs' font: the HUD font here; a game class may give its own.
    virtual ZFont* GetDialogFont();

    // ---- Defaults of settings --------------------------------------------
    virtual f32 GetDefaultFOV() { return 75.0f; }
    virtual f32 GetDefaultFixedAspectRatio() { return 0.0f; }
    virtual f32 GetDefaultPixelSize() { return 1.0f; }
    virtual f32 GetDefaultFixedEngineFPS() { return 0.0f; }
    virtual f32 GetDefaultFixedGameFPS() { return 0.0f; }
    virtual f32 GetDefaultMinGameFPS() { return 10.0f; }
    virtual f32 GetDefaultRecGameFPS() { return 60.0f; }
    virtual void SetUpCameraProjection() {}
    virtual i32 GetLyremGameId() { return 0; }
    virtual i32 GetIconResourceId() { return 0; }
    virtual bool WantsFreeCursor() { return false; }
    virtual bool AllowConsoleInDemoMode() { return false; }
    // ---- Factories of the engine's menus (ZBaseGameMenus.cpp) -------------
    // Each makes one page new and unopened (the menus library builds them);
    // a game overrides a slot to use a page of its own. A slot may answer
    // null, and opening null does nothing.
    // The title page; returning is true when it is made again after a
    // change of language (the engine's page does not read it).
    virtual ZMenu* CreateTitleMenu(bool returning);
    virtual ZMenu* CreatePauseMenu();
    // The yes/no question box, with a third "Cancel" button when asked.
    virtual ZMenu* CreateConfirmationMenu(bool hasCancel);
    // The element test page of the uitest command.
    virtual ZMenu* CreateTextEntryMenu(bool hasCancel);
    // The options hub, already built.
    virtual ZMenu* CreateOptionsMenu();
    virtual ZMenu* CreateGameOptionsMenu();
    virtual ZMenu* CreateVideoMenu();
    virtual ZMenu* CreateBrightnessMenu();
    virtual ZMenu* CreateLanguageMenu();
    virtual ZMenu* CreateMouseMenu();
    virtual ZMenu* CreateAboutMenu();
    // The page that waits for a new input for one control of a group.
    virtual ZMenu* CreateBindingsMenu(ZHashedString group, ZHashedString control);
    virtual ZMenu* CreateAudioMenu();
    // The controls hub, the bindings list of the control groups and the
    // controller list.
    virtual ZMenu* CreateControlsMenu();
    virtual ZMenu* CreateControlGroupsMenu();
    virtual ZMenu* CreateJoysticksMenu();
    virtual ZMenu* CreateAccessibilityMenu();
    // The maker-logo intro that postinit hands to the cinematic manager
    // (with the hashed "NULL" and -1, which the engine's intro does not
    // read); it runs under its own name and priority.
    virtual ZTransition* CreateIntroSplash(ZHashedString name, i32 index);

    // ---- Entity bookkeeping ----------------------------------------------
    // deferred false destroys at once; deferred true marks entities whose
    // delete component allows it, for the next fixed step's deletion pass.
    virtual void DestroyAllEntities(bool deferred);
    virtual void DestroyEntitiesOfTypes(ZArray<ZHashedString> types, bool deferred);
    virtual void DestroyEntitiesExceptTypes(ZArray<ZHashedString> types, bool deferred);
    virtual void SetEntitiesVisible(bool visible);
    virtual void DestroyMappedEntities(bool deferred);
    virtual void SetMappedEntitiesVisible(bool visible);

    // ---- Title screen and misc -------------------------------------------
    virtual bool ShowGameNameOnTitle() { return false; }
    virtual bool UsesEngineTitleLayout() { return true; }
    virtual void GetTitleScreenGroupName(ZHashedString& out)
    {
        out = ZHashedString("__ZOLT_Default_Title_Screen_Group");
    }
    virtual const char* GetTitleTextureName() { return "default_title.dds"; }
    virtual f32 GetTitleScale() { return 0.5f; }
    virtual f32 GetTitleVerticalOffset() { return 0.35f; }
    virtual const char* GetCalibrationTextureName() { return "default_calibration.dds"; }
    virtual f32 GetCalibrationScale() { return 0.45f; }
    virtual f32 GetCalibrationVerticalOffset() { return 0.3f; }
    // When true the engine's assets include the depth-backdrop entity.
    virtual bool UsesDepthBackdrop() { return true; }
    // The depth backdrop: its entity (through the object model), the shader
    // of its quad and the quad itself, each made new for the caller.
    virtual ZEntity* CreateDepthBackdropEntity();
    virtual ZShaderBase* CreateDepthBackdropShader();
    virtual ZDrawable* CreateDepthBackdropDrawable();
    // The shader of the menus' underlay quad, acquired; owned by the quad.
    virtual ZShaderBase* CreateMenuUnderlayShader();
    virtual bool IsFreeCameraEnabled() { return false; }
    // The developer camera, once per fixed step while enabled.
    virtual void UpdateFreeCamera();
    virtual bool UseMenuUnderlays() { return true; }
    virtual void GetSpriteGroupName(ZHashedString& out) { GetDefaultGroupName(out); }
    // The shared sprite quad (a unit square centred on the origin) and the
    // sprite shader that every sprite draws with. A game class makes and
    // hands out its own; the base answers null.
    virtual ZDrawable* GetSpriteAtlas();
    virtual ZShaderBase* GetSubpaletteAtlas();
    virtual void GetStringsFileName(ZHashedString& out) { out = ZHashedString(); }
    // The game's look-up of its own strings (the dialogs' "Strings" file).
    // The base answers the empty text.
    virtual ZString ResolveString(ZHashedString file, ZHashedString section, ZHashedString key);
    // Dialog events (see ZEntityHost::OnDialogEvent); nothing in the base.
    virtual void OnDialogEvent(i32 code) {}
    // A checkpoint component was activated (its handle, then the
    // activator's); nothing in the base.
    virtual void OnCheckpoint(ZHandle checkpoint, ZHandle activator) {}
    virtual void OnEntitySpawned(ZEntity* entity) {}
    virtual void OnEntityRemoved(ZEntity* entity) {}
    // Only makes sure the handle table exists (unless it is shutting down).
    virtual void OnEntityIdReleased(u32 id, u32 guid);
    // The null handle; the handle table is created when missing.
    virtual ZHandle GetPlayerHandle();
    virtual ZString GetLastSaveText() { return ZString(); }
    virtual f32 GetDefaultMasterVolume() { return 0.7f; }
    virtual f32 GetDefaultMusicVolume() { return 0.3f; }
    virtual f32 GetDefaultSoundVolume() { return 0.7f; }
    virtual void BuildDataPath(ZString& out, const char* path) { out = ZString(path ? path : ""); }

    // ---- Web-service client (ZBaseGameWeb.cpp) ---------------------------
    // "0x%08x" of the ELF hash of the debug machine name when set, else of
    // the machine name.
    ZString GetClientId();
    // Starts an exchange with the event and code service at the host of the
    // KestrinHost setting: the handshake, then (from its reply) the second
    // request with the given fields, whose reply goes to the callback. Only
    // one exchange is tracked: a new one replaces the pending one.
    virtual void KestrinHandshake(ZMap<ZString, ZString> fields, ZKestrinReplyFn reply);
    // The second request of an exchange, with the handshake's key.
    virtual void LyremRequest(ZString key);
    // Reply and failure callbacks, on the request's HTTP thread; data is
    // the game object (ignored once it is gone).
    static void OnKestrinHandshakeReply(const char* body, i32 expectedTotal, void* game);
    static void OnLyremReply(const char* body, i32 expectedTotal, void* game);
    static void OnKestrinFailed(void* game);
    // The console command's reply callback: prints the reply and puts a
    // returned event link on the clipboard.
    static void OnKestrinEventReply(ZXMLNode& reply, ZBaseGame* game);
    // Puts a text on the clipboard. The clipboard belongs to the main
    // thread, so the base form, called on an HTTP thread, leaves the text
    // for ApplyWebClipboard, which the frame services run.
    virtual void PutTextOnClipboard(const ZString& text);
    void ApplyWebClipboard();
    // Called by the constructor and destructor: web replies reach this
    // object only while it lives.
    void AttachWebClient();
    void DetachWebClient();

    // ---- Not virtual -----------------------------------------------------
    // "EngineVersion" of section "Version" of the version file; 0 when
    // missing.
    i32 GetEngineVersionNumber();

    // The user's folder for a sub-folder and product (see ZFileUtil),
    // always under this game object's "My Games" folder name.
    bool GetUserFolderPath(const char* subFolder, char* out, u32 outSize, const char* productName, bool create);
    // The configuration folder of this product joined with a file name.
    bool GetConfigFilePath(const char* fileName, char* out, u32 outSize);
    // Writes Config.ini now.
    bool SaveConfig();
    // Writes the player's files a quit writes (Config.ini, the bindings,
    // the console history), once: the first quit request or the ending
    // writes them, before anything else it does (the display may be gone by
    // then). True when they were all written (now or before).
    bool WritePlayersFiles();

    // Step one of preinit: the working directory becomes the program's
    // folder, which becomes the first folder source, and the process timer
    // starts.
    void SetWorkingDirectoryToProgramFolder();

    // Frame timing. AdvanceFrameTiming takes the clock's readings (seconds
    // since the timer's start and since its previous tick) and computes
    // FrameDelta, the game time, the steps and the interpolation fraction;
    // RunFrameServices then runs the per-frame services. UpdateFrameTiming
    // is the process timer's tick followed by both.
    // A frame runs at most kMaxStepsPerFrame fixed steps whatever the
    // settings; the time beyond them is dropped.
    void AdvanceFrameTiming(f32 timeSinceStart, f32 trueDelta);
    static constexpr i32 kMaxStepsPerFrame = 100;
    void RunFrameServices();
    void RecordFrameRate();
    void RecordStepCount();
    f32 GetAverageFrameRate();
    f32 GetAverageStepCount();
    // Allocates the frame-rate and step-count rings zeroed (init); frees
    // them (Shutdown).
    void AllocateTimingRings();
    void FreeTimingRings();
    // The report logged when start-up throttling ends.
    static ZString BuildThrottleReport(f32 trueDelta, f32 timeSinceStart, f32 averageFps);

    void initSubSystems();
    // Ends the process of a start that cannot draw (see
    // StartEndsWhenCannotDraw), with the line when one is given.
    [[noreturn]] void EndStartThatCannotDraw(const char* line);
    void ReleaseEngineAssets();
    void ShutDownEngineSubsystems();
    // Waits for the worker threads at shut-down (see Shutdown); false when
    // they were still running when the bounded wait ran out.
    bool WaitForWorkerThreads();

    // Console commands and the command line.
    void RegisterConsoleCommand(ZHashedString name, ZConsoleCommandHandler handler, const ZString& help, bool developer);
    void RunConsoleLine(const char* line);
    i32 GetCommandCompletions(const char* line, ZArray<ZHashedStringPair>& completions);
    void RunCommandLine(const char* commandLine, i32 pass);

    // Change callbacks of the engine's configuration variables.
    static void OnFPSVarChanged();
    static void OnFOVChanged();
    static void OnMouseScalarChanged();
    static void OnLockCursorChanged();
    static void OnVideoVarChanged();
    // Fullscreen set (typed, or read from the file): the player's choice,
    // so a refused exclusive full screen is no longer what the file keeps;
    // then the video options are applied as for every video setting.
    static void OnFullscreenVarChanged();
    static void OnBrightnessChanged();
    static void OnTateChanged();
    static void OnPixelSizeChanged();
    static void OnAudioVarChanged();
    static void OnScreenshotFormatChanged();
    static void OnLanguageChanged();
    static void OnGlyphSetChanged();
    static void OnColorBlindTypeChanged();
    static void OnDoLoggingChanged();

    // ---- Members ---------------------------------------------------------
    ZConsoleCommandTable Commands;
    ZScreenCamera* ScreenCamera = nullptr;
    ZScreenRenderTarget* PreHUDRenderTarget = nullptr;
    ZScreenQuad* PreHUDQuad = nullptr;
    ZScreenRenderTarget* FinalRenderTarget = nullptr;
    ZScreenQuad* FinalQuad = nullptr;
    bool FinalPassSkipped = false;

    // Frame timing.
    i32 PauseCount = 0;
    bool StartupThrottlingDone = false;
    ZArray<ZResizeListener*> ResizeListeners;
    bool ScreenshotRequested = false;
    bool SuppressPauseOnce = false;
    ZFont* HUDFont = nullptr;
    ZFont* MenuFont = nullptr;
    ZFont* ConsoleFont = nullptr;
    static constexpr u32 kGlyphSetCount = 10;
    ZGlyphSet* GlyphSets[kGlyphSetCount] = {};
    f32* FrameRates = nullptr;
    i32 FrameRateIndex = 0;
    f32 FrameRateSum = 0.0f;
    f32* StepCounts = nullptr;
    i32 StepCountIndex = 0;
    f32 StepCountSum = 0.0f;

    // Entry arguments.
    void* Instance = nullptr;
    void* PrevInstance = nullptr;
    const char* CommandLine = nullptr;
    i32 ShowCommand = 0;

    f32 TimeSinceStart = 0.0f;
    f32 TrueDelta = 0.0f;
    f32 RealTime = 0.0f;
    f32 FrameDelta = 0.0f;
    f32 GameTime = 0.0f;
    f32 GameDelta = 0.0f;
    f32 GameDeltaWork = 0.0f;
    f32 SteppedTime = 0.0f;
    f32 StepLength = 0.0f;
    f32 StepAccumulator = 0.0f;
    f32 InterpolationFraction = 0.0f;
    i32 StepCount = 0;
    f32 InterpolatedTime = 0.0f;
    f32 FixedFrameTime = 0.0f;
    f32 FixedStepLength = 0.0f;
    f32 MaxFrameTime = 0.0f;
    f32 RecStepLength = 0.0f;
    f32 GameTimeScale = 1.0f;
    f32 SlomoScale = 1.0f;

    // Configuration variables (hashed-string variables hold ids).
    u32 Language = ZHashedString::kNullValue;
    bool QuickStart = false;
    // A quick start asked for on the command line, for this run only (the
    // QuickStart setting is the player's and is written as it is).
    bool QuickStartRequested = false;
    // Whether the start-up skips the intro splash and the title menu.
    bool IsQuickStart() const { return QuickStart || QuickStartRequested; }
    bool StartInConsole = false;
    bool ShowInitWarnings = false;
    f32 FixedEngineFPS = 0.0f;
    f32 FixedGameFPS = 0.0f;
    f32 MinGameFPS = 0.0f;
    f32 RecGameFPS = 0.0f;
    f32 FOV = 0.0f;
    bool ShowFPS = false;
    bool DemoMode = false;
    i32 DemoModeHLD = 0;
    i32 ScreenshotNumber = 0;
    u32 ScreenshotFormat = ZHashedString::kNullValue;
    f32 DeadlockCheckTime = 0.0f;
    bool DevMode = false;
    // Logging is on from construction, so start-up's first lines are
    // logged; the configuration file decides from preinit on.
    bool DoLogging = true;
    // Logging on for this run alone: Config.ini is damaged and does not say
    // DoLogging (its line must be seen). Any change of DoLogging ends it.
    bool LogForDamagedConfig = false;
    bool OpaqueDialogBoxes = false;
    i32 WidthWindowed = 0;
    i32 HeightWindowed = 0;
    i32 WidthFullscreen = 0;
    i32 HeightFullscreen = 0;
    bool Fullscreen = false;
    // The display refused the exclusive full screen asked for: this run is
    // windowed (Fullscreen is off), and Config.ini is written with the full
    // screen on, as the player chose it. A new choice of mode clears it.
    bool ExclusiveFullscreenRefused = false;
    bool FullscreenWindowed = false;
    bool FullscreenWindowedStretch = false;
    i32 FXAA = 0;
    bool VSync = false;
    bool DelayPresentation = false;
    // The frames of the game's own loop are drawn straight into the window
    // (no copy at present), except a frame whose picture is read back for
    // a screenshot; tests that drive the loop themselves and read the back
    // buffer after the present keep the copy.
    bool DrawsInWindow = false;
    // The graphics device could not be made: there is nothing to show the
    // game on, so the run ends after its start-up.
    bool CannotDraw = false;
    // Set by run(): a start whose window or graphics device cannot be made
    // ends there, as its display check ends (one line on standard error,
    // status 1, none of the player's files written), instead of running
    // the rest of its start-up without a picture.
    bool StartEndsWhenCannotDraw = false;
    // WritePlayersFiles ran, and whether it wrote them all.
    bool PlayersFilesTried = false;
    bool PlayersFilesWritten = false;
    f32 Brightness = 0.0f;
    i32 Tate = 0;
    f32 FixedAspectRatio = 0.0f;
    f32 PixelSize = 1.0f;
    f32 BackgroundColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    f32 MasterVolume = 0.0f;
    f32 MusicVolume = 0.0f;
    f32 SoundVolume = 0.0f;
    bool Mute = false;
    f32 StreamLength = 0.0f;
    f32 StreamUpdatePercent = 0.0f;
    f32 StreamWriteDelay = 0.0f;
    bool MuteWhenUnfocused = false;
    bool MultiSynthExclusiveChannels = false;
    f32 MouseScalar = 0.0f;
    bool LockCursor = false;
    u32 Controller = ZHashedString::kNullValue;
    bool UsePreferredController = false;
    u32 GlyphSet = ZHashedString::kNullValue;
    bool ShowDeviceGUIDs = false;
    i32 ColorBlindType = 0;
    f32 ColorBlindCorrection = 0.0f;
    f32 ColorBlindSimulation = 0.0f;
    // 2 to the power of minus Brightness.
    f32 BrightnessFactor = 1.0f;

    i32 GameWidth = 0;
    i32 GameHeight = 0;
    f32 GameAspect = 0.0f;
    // The 4:3 reference canvas of 1024 x 768 inside the game area.
    f32 CanvasInvWidth = 0.0f;
    f32 CanvasInvHeight = 0.0f;
    f32 CanvasMarginX = 0.0f;
    f32 CanvasMarginY = 0.0f;
    f32 CanvasScaleX = 1.0f;
    f32 CanvasScaleY = 1.0f;
    f32 CanvasOffsetX = 0.0f;
    f32 CanvasOffsetY = 0.0f;
    // The display's distinct resolutions, read once by preinit.
    ZArray<ZResolution> Resolutions;
    i32 PrimaryMonitorWidth = -1;
    i32 PrimaryMonitorHeight = -1;
    i32 BackBufferWidth = 0;
    i32 BackBufferHeight = 0;
    bool WasMaximized = false;
    ZWindow* Window = nullptr;
    bool BindingCaptureActive = false;
    ZConsole Console;
    // Set to route the console's text elsewhere than the console font.
    ZConsoleTextOutput* ConsoleTextOutput = nullptr;
    // Set to route the status texts elsewhere than the HUD font.
    ZConsoleTextOutput* HUDTextOutput = nullptr;
    ZBackdropQuad* ConsoleBackdrop = nullptr;
    bool WindowActive = false;
    bool CursorFree = false;
    i32 SavedCursorPos[2] = {0, 0};
    // The parsed version file (empty until preinit loads it).
    ZINIFile VersionInfo;
    ZArray<ZEntity*> EntityList;
    ZMap<ZHashedString, ZEntity*> EntityMap;
    ZString machineName;
    ZString debugMachineName;
    // The web service's host, a hashed-string setting ([Web] KestrinHost).
    u32 KestrinHost = ZHashedString::kNullValue;
    // The maker's web site that the about menu opens ([Web] SiteURL).
    u32 SiteURL = ZHashedString::kNullValue;
    // The address the language help gives translators ([Web] ContactEmail).
    u32 ContactEmail = ZHashedString::kNullValue;
    // The pending exchange of the web client, guarded by pendingMutex: the
    // main thread writes it, HTTP threads read and clear it.
    ZMap<ZString, ZString> pendingFields;
    ZKestrinReplyFn pendingReply = nullptr;
    ZString pendingHost;
    ZString pendingClientId;
    ZString pendingClipboard;
    bool hasPendingClipboard = false;
    std::mutex pendingMutex;
    f32 ScreenFadeOut = 1.0f;

private:
    // Marks an entity whose delete component allows it for the deletion
    // pass of the next fixed step, and hides it.
    void MarkDeferredDeletion(ZEntity* entity);
    // Destroys (or marks) the entities that are (matching) or are not
    // (!matching) of one of the types.
    void DestroyEntitiesByType(const ZArray<ZHashedString>& types, bool matching, bool deferred);
};
