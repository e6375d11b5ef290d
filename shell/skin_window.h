// The skin window with its six built-in skins and the custom picture, and the
// saved skin applied again at start.
#pragma once
#include "platform/runtime/values.h"

void RegisterSkinHandlers();

// Main window's skin button: drops the skin window down under it.
void OnSkinButtonClick();
void OnSkinWindowLostFocus();
// Alt+F4, the window manager's close and Escape fold the window away as
// losing the focus does: it stays loaded for the skin button.
void OnSkinWindowClose();
int OnSkinWindowKey(const rt::EventArgs& args);

int OnSkinCityClick(const rt::EventArgs&);
int OnSkinHummingbirdClick(const rt::EventArgs&);
int OnSkinGemClick(const rt::EventArgs&);
int OnSkinAuroraClick(const rt::EventArgs&);
int OnSkinDayClick(const rt::EventArgs&);
int OnSkinNightClick(const rt::EventArgs&);

// Each makes its built-in skin the page control's background and saves it.
void ApplySkinA();
void ApplySkinB();
void ApplySkinC();
void ApplySkinD();
void ApplySkinE();
void ApplySkinF();

// Writes "skin1" empty: no custom picture.
void ClearCustomSkin();
void OnCustomSkinClick();

// The custom picture when its file has content, else the built-in skin saved.
void ApplySavedSkin();
void ApplySavedSkinThread();
void ShowUnknownSkinError();
