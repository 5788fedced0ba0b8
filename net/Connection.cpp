// Connection and receive path. (to be built)
#include "shell/PelorinApp.h"
int PelorinApp::ConnectToHost() { return 0; }
void PelorinApp::Disconnect() {}
int PelorinApp::OnSocketEvent(int, int) { return 0; }
int PelorinApp::SendChar(int ch) { return telnet.SendByte(ch); }
