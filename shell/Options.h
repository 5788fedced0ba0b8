// The options dialog's part: the table of its fields (keys, labels, ranges, units), their texts from the
// settings in force, the check of every field, and the settings its OK chooses.
#pragma once

#include <string>
#include <vector>

#include "base/Platform.h"
#include "settings/AppSettings.h"
#include "settings/ProfileFile.h"

// What a field is, and so which control shows it.
enum class OptionKind {
    Face,    // a fixed-pitch face, chosen from the system's
    Number,  // digits, within the field's range
    Check,   // a check box: "1" or "0"
    Choice,  // one of the field's words
    File,    // a file's name, with a chooser beside it
};

// The dialog's groups, in its order, by their titles.
enum OptionGroup { GROUP_SCREEN, GROUP_CONNECTION, GROUP_PASTE, GROUP_SESSION_LOG, GROUP_SCREEN_READER, GROUP_COUNT };
extern const char* const OPTION_GROUP_TITLES[GROUP_COUNT];

constexpr int OPTION_CHOICES = 3;
struct OptionRow {
    int field;           // its plat::OptionField
    OptionGroup group;
    const char* key;     // its key in [Options]
    OptionKind kind;
    const char* label;   // the label or the check box, "&" before the access letter
    const char* name;    // a number's name in its sentence: "Paste wait"
    int min, max;        // a number's range; the font size's is the zoom's, given to the check
    const char* unit;    // beside a number's field and at the end of its sentence: "ms"
    const char* note;    // beside the unit, or empty: "from the next start"
    const char* choices[OPTION_CHOICES];  // a choice's words, null after the last
};

// Every field, in plat::OptionField order.
const std::vector<OptionRow>& OptionRows();

extern const char* const OPTIONS_CAPTION;       // "pelorin - options"
extern const char* const OPTIONS_BROWSE_TEXT;   // the CA file's chooser: "Brow&se..."
extern const char* const OPTIONS_CA_FILE_TITLE; // its dialog's title

// The font sizes the zoom keys allow, in points.
struct FontSizes {
    int smallest;
    int largest;
};

// The fields as the settings in force give them, each as its key's value would be written.
plat::OptionTexts OptionsInForce(const AppSettings& settings);
// The first field, in order, that the dialog cannot take, with its sentence ("Paste wait must be a
// number from 1 to 60000 ms"); OPTION_NONE when all can be taken.
plat::OptionProblem CheckOptions(const plat::OptionTexts& fields, FontSizes fontSizes);
// The settings with the fields taken (fields that CheckOptions takes).
AppSettings ChosenOptions(const AppSettings& inForce, const plat::OptionTexts& fields);
// The [Options] keys whose values differ between two settings, with the new values, in field order.
std::vector<ProfileEntry> ChangedOptions(const AppSettings& before, const AppSettings& after);
