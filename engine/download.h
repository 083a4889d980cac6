#pragma once

// Internet downloads over HTTP and FTP, with their error log.

#include "engine/download/internet_download.h"
