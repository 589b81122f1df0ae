#include "profile/WJMineViewController.h"
