// Numbers of the Windows program's resources, shared by pelorin.rc and the Windows layer.
#pragma once

#define IDS_TITLE 103            // the window title
#define IDI_PELORIN 107          // large class icon
#define IDI_PELORIN_SMALL 108    // small class icon
#define IDD_CONNECT 130          // the connect dialog
#define IDC_HOST 1000            // its host field
#define IDC_PORT 1001            // its port field

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
