// Numbers of the Windows program's resources, shared by pelorin.rc and the Windows layer.
#pragma once

#define IDS_TITLE 103            // the window title
#define IDI_PELORIN 107          // large class icon
#define IDI_PELORIN_SMALL 108    // small class icon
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
#define IDD_USAGE 132            // the box of the usage and of the help
#define IDC_USAGE_ICON 1020      // its icon
#define IDC_USAGE_TEXT 1021      // its text, in the fixed font

// The options dialog: a control for each field, numbered 1030 and on in the order of the fields
// (plat::OptionField), and the CA file's chooser.
#define IDD_OPTIONS 133
#define IDC_OPTION_FIRST 1030
#define IDC_OPTION_FONT_FACE 1030
#define IDC_OPTION_FONT_SIZE 1031
#define IDC_OPTION_TEXTBLOCKS 1032
#define IDC_OPTION_SCROLL_BAR 1033
#define IDC_OPTION_CONNECT_TIMEOUT 1034
#define IDC_OPTION_KEEPALIVE 1035
#define IDC_OPTION_AUTO_RECONNECT 1036
#define IDC_OPTION_CA_FILE 1037
#define IDC_OPTION_CONFIRM_PASTE 1038
#define IDC_OPTION_PASTE_MODE 1039
#define IDC_OPTION_PASTE_QUIET 1040
#define IDC_OPTION_PASTE_WAIT 1041
#define IDC_OPTION_PASTE_DELAY 1042
#define IDC_OPTION_LOG_TIMESTAMPS 1043
#define IDC_OPTION_LOG_MODE 1044
#define IDC_OPTION_READ_NEW_LINES 1045
#define IDC_OPTION_BROWSE 1046

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
