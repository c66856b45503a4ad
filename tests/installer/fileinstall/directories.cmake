# (directory creation tests)
