// Operations of this subsystem are added beside this file.
