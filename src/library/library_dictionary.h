// The verbit_dictionary record: a loaded Dictionary, and how runs attach to it and accept it.
// NULL stands for the built-in list, whose one record is made on first use and never freed.
#pragma once

#include "common/run_state.h"
#include "library/library_errors.h"
#include "verbit.h"

struct verbit_dictionary {
  Dictionary dictionary;
  bool shared_builtin = false;  // the one built-in record: never freed
};

// The dictionary a run reads: the caller's, or the built-in one for NULL.
Dictionary& dictionary_for_run(const verbit_dictionary* dictionary);
// Attaches the dictionary to a run, with its name for messages.
void attach_for_run(RunState& state, Dictionary& dictionary);
// The checks a run makes before it starts: VERBIT_OK, or the failure with the command line's message.
verbit_status accept_for_encoding(Dictionary& dictionary, verbit_error& error);
verbit_status accept_for_decoding(Dictionary& dictionary, verbit_error& error);
