// The recovery file: a list with unsaved edits, written beside its set file when the program is
// ended from outside (a signal, the end of the desktop session, the display gone) and offered
// back when that set is next loaded. Where the set files' directory cannot take it (read-only or
// full), it goes to the fallback place of ActiveSetFile; a load looks in both. The set file
// itself is never written this way.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ports/files.h"
#include "core/placement_list.h"
#include "ports/message_boxes.h"
#include "main_rules/entry_editor.h"

namespace tarvik {

// "TARVIK_1.INI" -> "TARVIK_1.INI.UNSAVED".
std::string RecoveryFileName(const std::string& setFileName);

// Writes `list` to the recovery file of the active set, in the set file's format: beside the set
// file, else in the fallback place. Written beside the set file, an older one in the fallback
// place goes. The path written, or nullopt when no place could take it.
std::optional<std::string> WriteRecoveryFile(Files& files, const ActiveSetFile& setFile, const PlacementList& list);

// Removes the recovery files of the active set, in both places: their edits were saved or the
// user discarded them.
void RemoveRecoveryFile(Files& files, const ActiveSetFile& setFile);

// Right after the active set's list was loaded: when a recovery file of that set holds another
// list than the set file, asks whether to take it. Yes loads it as unsaved edits (`listChanged`
// "ON"; the file stays until they are saved or discarded); No removes it. A recovery file
// equal to the set file is removed without a question. The fallback place's file is offered
// first (one is written there only when the place beside the set file failed, so it is the
// newer), then the one beside the set file. True when a recovered list was taken.
bool OfferRecoveryFile(Files& files, const ActiveSetFile& setFile, PlacementList& list, Text& listChanged,
                       MessageBoxes& boxes);

}  // namespace tarvik
