#include <juce_core/juce_core.h>
int main() { return 0; }
