#include "circles/QSForumViewController.h"
