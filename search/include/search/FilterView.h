// search/FilterView.h - the filtered result view and list of files of one view.
#pragma once

// Declared only: a view holds its filter record by pointer.
struct FilterView;
