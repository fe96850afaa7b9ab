#pragma once
// Message boxes. Without a display the caption and the text go to standard error; a hook set
// by tests (or a headless host) receives every box first.

enum class PlatformMessageBoxKind { kInformation, kWarning, kError };

// Returns true when it took the box (nothing else is shown).
using PlatformMessageBoxHook = bool (*)(PlatformMessageBoxKind kind, const char* captionUtf8,
                                        const char* textUtf8, void* user);

// Replaces the hook; null removes it.
void Platform_SetMessageBoxHook(PlatformMessageBoxHook hook, void* user);

// Shows a modal box and waits for it to be closed. A termination request (SIGTERM, Ctrl+C)
// while it is open closes it and then takes the action the program had set: the default ends
// the program, and after a handler (the platform's quit message) the result is true. A signal
// the program ignores leaves the box open. Under Windows Ctrl+C keeps its default, which ends
// the program, box and all.
bool Platform_MessageBox(PlatformMessageBoxKind kind, const char* captionUtf8,
                         const char* textUtf8);
