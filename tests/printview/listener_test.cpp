// printview's raw port (filled in below).
