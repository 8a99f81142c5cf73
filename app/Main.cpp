#include "app/VandrelApplication.h"

START_JUCE_APPLICATION (VandrelApplication)
