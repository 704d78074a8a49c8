// Implementation detail of the component library: the factories of its component kinds, which
// the module's class table (Module.cpp) registers under their ProgIDs.
#pragma once

#include <string>

#include "platform/com/DispatchPtr.h"

namespace components {

enum class Waveform { Sinus, RadioImpulse, Noise, LinearChirp, LogChirp, Impulse, File, Am, Fm, Saw, Input, Barker };

com::DispatchPtr MakeGenerator(Waveform waveform, std::wstring caption);
com::DispatchPtr MakeGeneratorAll();
com::DispatchPtr MakeFilter();
com::DispatchPtr MakeFormulaChannel();
com::DispatchPtr MakeOpcInput();
com::DispatchPtr MakeOpcUaNode();
com::DispatchPtr MakeInitialization();
// Script and Assistant: they keep the named components the program registers with them.
com::DispatchPtr MakeRegistrar(std::wstring caption);
com::DispatchPtr MakeExternalConnect();
// Connection links and page connectors hand their input on unchanged.
com::DispatchPtr MakePassThrough(std::wstring caption);
// Group boxes and blocks frame other components and show their caption.
com::DispatchPtr MakeFrame(std::wstring caption);

}  // namespace components
