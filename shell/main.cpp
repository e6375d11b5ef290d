#include "entry.h"
#include "platform/runtime/app.h"

int main(int argc, char** argv) { rt::Run(argc, argv, ProgramEntry); }
