// The hidden service mode: switched for every component window and the unit controls.
#pragma once

// Posts WM_KYN_SERVICE_MODE (on, on) to every live component window, then calls the units'
// service-mode method in their fixed order; a unit that refuses the call is skipped.
void SwitchServiceMode(bool on);
