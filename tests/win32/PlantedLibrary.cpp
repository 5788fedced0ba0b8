// A DLL beside the test program, where a download folder might hold one of a name Windows' own DLLs have.
extern "C" __declspec(dllexport) int PlantedValue() { return 42; }
