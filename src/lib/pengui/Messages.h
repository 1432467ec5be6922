// Every message class of the toolkit.
#pragma once

#include "pengui/MessageInterface.h"
#include "pengui/MessagesDown.h"
#include "pengui/MessagesUp.h"
