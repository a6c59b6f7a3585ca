// Prompt texts: the localized name of the binding to show for a control.
#include "core/ZString.h"
#include "input/ZBindingPrompt.h"
#include "input/ZControlMap.h"
#include "input/ZInputHandler.h"
#include "input/ZInputHost.h"

// An unknown control gives the empty text. The pad flag is set to true but never cleared here, so
// the caller passes it in as false.
ZString ZControlMap::GetBindingName(ZHashedString group, ZHashedString control, bool& pad) const
{
    if (!GetControl(group, control))
        return ZString();
    ZInputHost* host = ZInputHost::Get();
    const i32 demoFamily = host->GetDemoFamily();
    // A demo family above 0 overrides the active one.
    const i32 family = demoFamily > 0 ? demoFamily : activeFamily;
    const ZInputBinding binding = GetActiveBindingForFamily(group, control, family);
    if (binding.kind == 0)
        return ZString();  // a control without bindings is named by nothing
    ZHashedString name;
    ZHashedString category;
    ZInputHandler::GetInputName(binding, name, category);
    if (ZInputHandler::IsPadBinding(binding))
        pad = true;
    return host->GetString(ZHashedString("Input"), category, name);
}

const ZString& ZControlMap::GetBindingText(ZBindingPrompt& prompt, bool* changed)
{
    if (changed)
        *changed = false;
    const ZInputBinding shown = GetActiveBinding(prompt.group, prompt.control);
    // An unchanged binding returns the cached text. Invalidate resets shownBinding, so a bound
    // control then differs and its text is built again.
    if (!ZInputBinding::Differs(shown, prompt.shownBinding))
        return prompt.text;
    prompt.shownBinding = shown;
    if (changed)
        *changed = true;
    bool pad = false;
    prompt.text = GetBindingName(prompt.group, prompt.control, pad);
    // A pad binding's name is parsed as markup and gets no brackets, whatever the prompt asks for.
    if (pad)
        prompt.text = ZString::ParseMarkup(prompt.text);
    else if (prompt.brackets)
        prompt.text = ZString("[") + prompt.text + "]";
    return prompt.text;
}

ZString ZControlMap::FillInBindingText(const ZString& format, const ZString& binding)
{
    ZArray<ZString> pieces;
    ZString::Split(format, ZString("%s"), pieces);
    ZString text;
    // The binding goes between the pieces: "Press %s now" with "[Enter]" gives "Press [Enter]
    // now", and a format without "%s" comes back unchanged.
    for (u32 i = 0; i < pieces.Count(); ++i)
    {
        if (i > 0)
            text += binding;
        text += pieces[i];
    }
    return text;
}
