#include "PlatformWin32.h"

#include <cstdio>

#include "PlatformBoxRoute.h"

namespace {

UINT IconOf(PlatformMessageBoxKind kind)
{
    switch (kind) {
    case PlatformMessageBoxKind::kWarning: return MB_ICONWARNING;
    case PlatformMessageBoxKind::kError: return MB_ICONERROR;
    default: return MB_ICONINFORMATION;
    }
}

}  // namespace

bool Platform_MessageBox(PlatformMessageBoxKind kind, const char* captionUtf8, const char* textUtf8)
{
    const char* caption = captionUtf8 ? captionUtf8 : "";
    const char* text = textUtf8 ? textUtf8 : "";
    if (PlatformBox_OfferToHook(kind, caption, text))
        return false;

    // Ctrl+C keeps its default while the box shows, as everywhere under Windows: it ends the
    // program, and the box with it.
    const std::wstring wideCaption = PlatformWideText::FromUtf8(caption);
    const std::wstring wideText = PlatformWideText::FromUtf8(text);
    if (MessageBoxW(nullptr, wideText.c_str(), wideCaption.c_str(),
                    MB_OK | MB_SETFOREGROUND | MB_TASKMODAL | IconOf(kind)) != 0)
        return false;
    // No desktop to show it on: the words still reach someone.
    PlatformBox_ToStandardError(caption, text);
    return false;
}
