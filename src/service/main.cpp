// vlet: serves the fonts installed on this computer to web pages on the same machine.
#include "service/startup.h"

int main() { return vlet::runService(); }
