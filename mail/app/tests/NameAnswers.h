// The answers the tests give to the program's name question (the window
// that asks for a folder's name): each question takes the next name of
// sNames, or is cancelled when none is left; sAsked keeps the name each
// question offered. Shared by the test files that answer it.
#ifndef PARLEC_APP_TESTS_NAME_ANSWERS_H
#define PARLEC_APP_TESTS_NAME_ANSWERS_H

#include <cstring>
#include <string>
#include <vector>

#include "SupportDefs.h"

namespace {

std::vector<std::string> sNames;
std::vector<std::string> sAsked;

int8 AnswerName(const char* initial, char* name)
{
  sAsked.push_back(initial);
  if (sNames.empty())
    return 0;
  std::strcpy(name, sNames.front().c_str());
  sNames.erase(sNames.begin());
  return 1;
}

}  // namespace

#endif
