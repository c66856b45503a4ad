# (path validation and drive readiness)
