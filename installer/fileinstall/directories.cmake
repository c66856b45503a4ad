# (directory creation)
