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

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
