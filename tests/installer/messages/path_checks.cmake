# (path check tests)
