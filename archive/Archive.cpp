namespace archive {}
