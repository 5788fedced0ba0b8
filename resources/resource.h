// Numbers of the Windows program's resources, shared by pelorin.rc and the Windows layer.
#pragma once

#define IDS_TITLE 103            // the window title
#define IDI_PELORIN 107          // large class icon
#define IDI_PELORIN_SMALL 108    // small class icon
#define IDR_MAINMENU 109         // the main menu and its accelerator table
#define IDD_CONNECT 130          // the connect dialog
#define IDC_HOST 1000            // its host field
#define IDC_PORT 1001            // its port field
#define IDC_SECURE 1002          // its TLS check box
#define IDD_CERTIFICATE 131      // the certificate box
#define IDC_CERT_SENTENCE 1010   // what is wrong, in one sentence
#define IDC_CERT_DETAILS 1011    // subject, issuer, dates and fingerprint
#define IDC_CERT_ONCE 1012       // its buttons
#define IDC_CERT_ALWAYS 1013
#define IDC_CERT_REPLACE 1014

// Menu commands; the same numbers as the logic's CMD_ constants.
#define IDM_ABOUT 104
#define IDM_EXIT 105
#define IDM_DISCONNECT 32771
#define IDM_CONNECT 32772
#define IDM_LOG_FILE 32793       // the session log: Log to file...
#define IDM_STOP_LOG 32794       // and Stop logging
// Commands of keys alone, in the accelerator table.
#define IDM_OLDEST_LINE 32780    // Ctrl+Home
#define IDM_BOTTOM_LINE 32781    // Ctrl+End
#define IDM_LINE_HOME 32782      // Home
#define IDM_LINE_END 32783       // End
#define IDM_ZOOM_IN 32784        // Ctrl+=, Ctrl+Shift+=, Ctrl+numpad +
#define IDM_ZOOM_OUT 32785       // Ctrl+-, Ctrl+numpad -
#define IDM_ZOOM_RESET 32786     // Ctrl+0
#define IDM_FULL_SCREEN 32787    // F11
#define IDM_COPY 32790           // Ctrl+Shift+C, Ctrl+Insert
#define IDM_PASTE 32791          // Ctrl+Shift+V, Shift+Insert
#define IDM_FIND 32792           // Ctrl+Shift+F

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
